#include <gtest/gtest.h>

#include <string>

#include "base/code_page_936.h"

namespace vantelo {
namespace {

std::string Decode(const std::string& bytes) { return DecodeCodePage936(bytes.data(), bytes.size()); }

TEST(CodePage936, DecodesGbkChinese) {
    EXPECT_EQ(Decode("\xB5\xE7\xD3\xB0"), "电影");
    EXPECT_EQ(Decode("\xD7\xDB\xD2\xD5\r\n\xB6\xAF\xC2\xFE"), "综艺\r\n动漫");
    EXPECT_EQ(Decode("plain ASCII & more"), "plain ASCII & more");
}

// What GBK adds to GB2312: the leads 0x81 to 0xA0, the trails 0x40 to 0xA0
// under every lead, and the euro sign's single byte. Each row as Microsoft's
// table of code page 936 has it.
TEST(CodePage936, DecodesWhatGbkAddsToGb2312) {
    struct Row {
        const char* bytes;
        const char* text;
    };
    const Row rows[] = {
        {"\x81\x40", "丂"},  // U+4E02: the first lead, the first trail
        {"\x81\x7E", "亊"},  // U+4E8A: the last trail below 0x7F, which is none
        {"\x81\x80", "亐"},  // U+4E90: the first trail above it
        {"\x81\x81", "亖"},  // U+4E96
        {"\x9F\x7E", "焴"},  // U+7134
        {"\xA0\x40", "燖"},  // U+71D6: the last lead GB2312 lacks
        {"\xA0\xFE", "狛"},  // U+72DB: its last trail
        {"\xAA\x40", "狜"},  // U+72DC: a lead of GB2312's with a trail it lacks
        {"\xA8\x40", "ˊ"},   // U+02CA: a symbol
        {"\xFE\x4F", "﨩"},  // U+FA29: the last lead
        {"\x80", "€"},       // U+20AC: one byte
        {"\xB5\xE7\x81\x40\xD3\xB0", "电丂影"},
    };
    for (const Row& row : rows) EXPECT_EQ(Decode(row.bytes), row.text) << row.text;
}

TEST(CodePage936, InvalidBytesBecomeReplacementAndTheRestStays) {
    // 0xFF is no GBK byte; 0x81 0x20 is a lead byte without a trail byte.
    EXPECT_EQ(Decode("a\xFF"
                     "b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(Decode("\x81 x"), "\xEF\xBF\xBD x");
    // Cut short at the very end.
    EXPECT_EQ(Decode("\xB5\xE7\xD3"), "电\xEF\xBF\xBD");
    EXPECT_EQ(Decode(std::string(1000, '\xFF')).size(), 3000u);
}

TEST(CodePage936, EmptyGivesEmpty) { EXPECT_EQ(Decode(""), ""); }

}  // namespace
}  // namespace vantelo
