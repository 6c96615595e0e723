#pragma once
// Why a fetch gave no response, from what libcurl says of it: one reading for
// the content fetch and for the checker's look at the addresses.
#include <curl/curl.h>

#include "remote/fetch_result.h"

namespace vantelo {

// None when a response came (`responded`) or the transfer ended well.
FetchFailure FailureOf(CURLcode code, CURL* easy, bool responded);
// The failure in a few words, for the traces; "" for None.
const char* NameOf(FetchFailure failure);

}  // namespace vantelo
