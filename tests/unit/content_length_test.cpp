// What a response's Content-Length decides: the size of each read and the room
// made for the body before it arrives. Neither limits what is read.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "remote/body_reserve.h"
#include "remote/read_chunk.h"

namespace vantelo {
namespace {

struct LengthCase {
    std::optional<std::string> header;
    std::size_t chunk;
    std::size_t reserve;
};
void PrintTo(const LengthCase& c, std::ostream* os) { *os << (c.header ? *c.header : "(none)"); }

class ContentLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(ContentLength, SizesTheReadsAndTheRoomForTheBody) {
    const auto& c = GetParam();
    std::optional<std::string_view> value;
    if (c.header) value = *c.header;
    EXPECT_EQ(ReadChunkFor(value), c.chunk);
    EXPECT_EQ(BodyReserveFor(value), c.reserve);
}

INSTANTIATE_TEST_SUITE_P(Headers, ContentLength, ::testing::Values(
    LengthCase{std::nullopt, 10240, 0},
    LengthCase{"0", 10240, 0},
    LengthCase{"-5", 10240, 0},
    LengthCase{"-0", 10240, 0},
    LengthCase{"abc", 10240, 0},
    LengthCase{"", 10240, 0},
    LengthCase{"1", 2, 1},
    LengthCase{"5", 6, 5},
    LengthCase{"  \t42", 43, 42},
    LengthCase{"+42", 43, 42},
    LengthCase{"42abc", 43, 42},
    LengthCase{"4 2", 5, 4},
    LengthCase{"102398", 102399, 102398},
    LengthCase{"102399", 102400, 102399},
    LengthCase{"102400", 102400, 102400},
    LengthCase{"67108864", 102400, 67108864},
    LengthCase{"268435456", 102400, MaxBodyReserve},
    LengthCase{"268435457", 102400, MaxBodyReserve},
    LengthCase{"18446744073709551616", 102400, MaxBodyReserve},            // 2^64: too large for any integer
    LengthCase{"9999999999999999999999999999999", 102400, MaxBodyReserve},  // 31 characters: still fits the buffer
    LengthCase{"99999999999999999999999999999999", 10240, 0},  // 32: too long for the buffer, as no header
    LengthCase{"- 5", 10240, 0}));

}  // namespace
}  // namespace vantelo
