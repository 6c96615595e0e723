#include "remote/body_reserve.h"

#include "remote/content_length.h"

namespace vantelo {

std::size_t BodyReserveFor(std::optional<std::string_view> value) { return ContentLengthValue(value, MaxBodyReserve); }

}  // namespace vantelo
