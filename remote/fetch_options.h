#pragma once
// The libcurl options every content fetch is made with, apart from its
// address and where its bytes go: one place for the fetch and for anything
// measured against it.
#include <curl/curl.h>

namespace vantelo {

// The agent every content fetch names itself by.
inline constexpr const char* kAgentString = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";

void SetFetchOptions(CURL* easy);

}  // namespace vantelo
