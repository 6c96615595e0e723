// The byte string a fetch fills: room made ahead of the body and given back
// after it never changes the bytes.
#include <gtest/gtest.h>

#include <string>

#include "base/memory_blocks.h"
#include "remote/body_reserve.h"

namespace vantelo {
namespace {

TEST(ByteStringTest, ReserveAndShrinkKeepTheBytes) {
    ByteString body;
    body.Append("abc", 3);
    body.Reserve(MaxBodyReserve);  // far more than will come
    const std::string piece(100000, 'x');
    for (int i = 0; i < 50; ++i) body.Append(piece.data(), piece.size());
    body.ShrinkToFit();
    ASSERT_EQ(body.size(), 5'000'003u);
    EXPECT_EQ(std::string(body.data(), 3), "abc");
    EXPECT_EQ(body.data()[5'000'002], 'x');
    body.Append("z", 1);  // still growable after the shrink
    EXPECT_EQ(body.data()[5'000'003], 'z');

    ByteString empty;
    empty.Reserve(1 << 20);
    empty.ShrinkToFit();
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.data(), nullptr);  // the empty byte string holds no storage
}

}  // namespace
}  // namespace vantelo
