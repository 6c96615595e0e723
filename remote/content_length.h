#pragma once
// The number in a response's Content-Length header. The header is only the
// server's word: it sizes the room made for the body, never how much is read.
#include <cstddef>
#include <optional>
#include <string_view>

namespace vantelo {

// Room for the header's value, its terminating zero included: a longer value
// counts as no usable header.
inline constexpr std::size_t ContentLengthBufferSize = 32;

// `value` is the header's value, or nothing when the response has none.
// Leading white space is skipped, then one optional sign and the digits up to
// the first other character. No header, a value too long for the buffer, no
// digits, or 0 or less give 0; a larger value than `atMost` gives `atMost`,
// however many digits it has.
std::size_t ContentLengthValue(std::optional<std::string_view> value, std::size_t atMost);

}  // namespace vantelo
