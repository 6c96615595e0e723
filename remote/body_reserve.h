#pragma once
// How much room a response body gets before its first byte arrives, from its
// Content-Length: enough for the announced body, so that it is read into one
// buffer without growing it, but never more than a bound, since the header is
// the server's word and the body is read to its end whatever it says.
#include <cstddef>
#include <optional>
#include <string_view>

namespace vantelo {

inline constexpr std::size_t MaxBodyReserve = std::size_t{256} << 20;

// `value` is the Content-Length header's value, or nothing when the response
// has none. The announced length, at most MaxBodyReserve; 0, which reserves
// nothing, where the header gives no length.
std::size_t BodyReserveFor(std::optional<std::string_view> value);

}  // namespace vantelo
