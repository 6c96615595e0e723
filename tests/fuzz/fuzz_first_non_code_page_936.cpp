#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/code_page_936.h"

// The first byte the decode replaces: everything before it decodes without a
// replacement, and with none found, the whole decodes without one. The whole
// decode is that clean part, then the U+FFFD of the bad code that starts there.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    const std::optional<size_t> first = vantelo::FirstNonCodePage936Byte(bytes, size);
    if (first && *first >= size) std::abort();
    const std::string clean = vantelo::DecodeCodePage936(bytes, first ? *first : size);
    if (clean.find("\xEF\xBF\xBD") != std::string::npos) std::abort();
    const std::string whole = vantelo::DecodeCodePage936(bytes, size);
    if (!first && whole != clean) std::abort();
    if (first && whole.compare(0, clean.size() + 3, clean + "\xEF\xBF\xBD") != 0) std::abort();
    return 0;
}
