#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/code_page_936.h"

// The first byte the decode replaces: everything before it decodes without a
// replacement, and with none found, the whole decodes without one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    const std::optional<size_t> first = vantelo::FirstNonCodePage936Byte(bytes, size);
    if (first && *first >= size) std::abort();
    const std::string clean = vantelo::DecodeCodePage936(bytes, first ? *first : size);
    if (clean.find("\xEF\xBF\xBD") != std::string::npos) std::abort();
    if (first && vantelo::DecodeCodePage936(bytes, size).find("\xEF\xBF\xBD") == std::string::npos) std::abort();
    return 0;
}
