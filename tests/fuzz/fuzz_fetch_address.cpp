#include <cstdint>
#include <cstdlib>
#include <strings.h>
#include <string>

#include "remote/fetch_address.h"

// Only http and https addresses pass.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string address(reinterpret_cast<const char*>(data), size);
    vantelo::ParsedAddress url(curl_url());
    if (url && vantelo::ParseFetchAddress(address.c_str(), url.get()) && strncasecmp(address.c_str(), "http", 4) != 0)
        std::abort();
    return 0;
}
