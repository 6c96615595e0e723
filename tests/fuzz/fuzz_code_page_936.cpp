#include <glib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/code_page_936.h"

namespace {

// How many bytes the code at `at` takes: a lead byte and a byte of the upper
// trail range (0x80 to 0xFE) are one code, made or not; a lead and an ASCII
// byte of the trail range (0x40 to 0x7E) are one code where they make a
// character, and otherwise the ASCII byte is a code of its own; anything else
// is one byte.
size_t CodeLength(const uint8_t* data, size_t at, size_t size) {
    const bool lead = data[at] >= 0x81 && data[at] <= 0xFE;
    if (!lead || at + 1 == size) return 1;
    const uint8_t trail = data[at + 1];
    if (trail >= 0x80 && trail <= 0xFE) return 2;
    if (trail < 0x40 || trail > 0x7E) return 1;
    return vantelo::FirstNonCodePage936Byte(reinterpret_cast<const char*>(data + at), 2) ? 1 : 2;
}

}  // namespace

// Whatever the bytes of a text (which ends at its first zero byte), the result
// is valid UTF-8, and never empty for a text that is not. It is the decodes of
// its codes one by one, each of them one character: a bad code is one U+FFFD
// and leaves the codes after it as they are.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (const void* zero = std::memchr(data, 0, size))
        size = static_cast<size_t>(static_cast<const uint8_t*>(zero) - data);
    const std::string text = vantelo::DecodeCodePage936(reinterpret_cast<const char*>(data), size);
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) std::abort();
    if (size > 0 && text.empty()) std::abort();
    std::string pieces;
    for (size_t at = 0; at < size;) {
        const size_t length = CodeLength(data, at, size);
        const std::string piece = vantelo::DecodeCodePage936(reinterpret_cast<const char*>(data + at), length);
        if (g_utf8_strlen(piece.data(), static_cast<gssize>(piece.size())) != 1) std::abort();
        pieces += piece;
        at += length;
    }
    if (pieces != text) std::abort();
    return 0;
}
