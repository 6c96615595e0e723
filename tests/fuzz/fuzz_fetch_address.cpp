#include <strings.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "remote/fetch_address.h"

// Only http and https addresses pass: the scheme the parser kept is exactly
// one of them, and so is what the address itself begins with.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string address(reinterpret_cast<const char*>(data), size);
    vantelo::ParsedAddress url(curl_url());
    if (!url || !vantelo::ParseFetchAddress(address.c_str(), url.get())) return 0;
    if (strncasecmp(address.c_str(), "http:", 5) != 0 && strncasecmp(address.c_str(), "https:", 6) != 0) std::abort();
    char* scheme = nullptr;
    if (curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) std::abort();
    const bool web = strcmp(scheme, "http") == 0 || strcmp(scheme, "https") == 0;
    curl_free(scheme);
    if (!web) std::abort();
    return 0;
}
