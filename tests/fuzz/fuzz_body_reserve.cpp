#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "remote/body_reserve.h"

// Any header value gives a reserve within its bound, and no header none at all.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view value(reinterpret_cast<const char*>(data), size);
    if (vantelo::BodyReserveFor(value) > vantelo::MaxBodyReserve) std::abort();
    if (vantelo::BodyReserveFor(std::nullopt) != 0) std::abort();
    return 0;
}
