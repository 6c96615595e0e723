#pragma once
// The libcurl options every content fetch is made with, apart from its
// address and where its bytes go: one place for the fetch and for anything
// measured against it.
#include <curl/curl.h>

namespace vantelo {

void SetFetchOptions(CURL* easy);

}  // namespace vantelo
