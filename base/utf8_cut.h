#pragma once
// Cutting UTF-8 text short without cutting a character in two.
#include <cstddef>
#include <string_view>

namespace vantelo {

// How many of the first `most` bytes of `text` hold whole characters only: the
// whole text where it is no longer than `most`.
constexpr std::size_t WholeCharactersWithin(std::string_view text, std::size_t most) {
    if (text.size() <= most) return text.size();
    std::size_t cut = most;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // a continuation byte
    return cut;
}

}  // namespace vantelo
