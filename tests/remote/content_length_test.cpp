// What a response's Content-Length decides: the room made for the body before
// it arrives. It never limits what is read.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "remote/body_reserve.h"

namespace vantelo {
namespace {

struct LengthCase {
    std::optional<std::string> header;
    std::size_t reserve;
};
void PrintTo(const LengthCase& c, std::ostream* os) { *os << (c.header ? *c.header : "(none)"); }

class ContentLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(ContentLength, SizesTheRoomForTheBody) {
    const auto& c = GetParam();
    std::optional<std::string_view> value;
    if (c.header) value = *c.header;
    EXPECT_EQ(BodyReserveFor(value), c.reserve);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Headers, ContentLength, ::testing::Values(
    LengthCase{std::nullopt, 0},
    LengthCase{"0", 0},
    LengthCase{"-5", 0},
    LengthCase{"-0", 0},
    LengthCase{"abc", 0},
    LengthCase{"", 0},
    LengthCase{"1", 1},
    LengthCase{"5", 5},
    LengthCase{"  \t42", 42},
    LengthCase{"+42", 42},
    LengthCase{"42abc", 42},
    LengthCase{"4 2", 4},
    LengthCase{"102400", 102400},
    LengthCase{"67108864", 67108864},
    LengthCase{"268435456", MaxBodyReserve},
    LengthCase{"268435457", MaxBodyReserve},
    LengthCase{"18446744073709551616", MaxBodyReserve},            // 2^64: too large for any integer
    LengthCase{"9999999999999999999999999999999", MaxBodyReserve},  // 31 characters: still fits the buffer
    LengthCase{"99999999999999999999999999999999", 0},  // 32: too long for the buffer, as no header
    LengthCase{"- 5", 0}));
// clang-format on

}  // namespace
}  // namespace vantelo
