#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// A bad code is one U+FFFD, and the text comes through after it: a lead byte
// takes a byte of the upper trail range with it (0x80 to 0xFE) whether or not
// they make a character; an ASCII byte after a lead, or 0xFF, is read again on
// its own. NonCodePage936Codes names every bad code, where it starts and how
// many bytes it takes; FirstNonCodePage936Byte the first one's start.
TEST(CodePage936, ABadCodeIsOneReplacementAndWhatFollowsComesThrough) {
    struct Row {
        const char* name;
        std::string bytes;
        const char* text;
        std::vector<std::pair<std::size_t, std::size_t>> bad;  // offset, length
    };
    // clang-format off
    const Row rows[] = {
        {"user-defined, then a caption", "\xAA\xA1\xB5\xE7\xD3\xB0\xD0\xC5\xCF\xA2",         "�电影信息", {{0, 2}}},
        {"user-defined, last area",      "\xB5\xE7\xF8\xA1\xD3\xB0",                         "电�影", {{2, 2}}},
        {"user-defined, symbol lead",    "\xA1\x80\xB5\xE7",                                 "�电", {{0, 2}}},
        {"user-defined, ASCII trail",    "\xA1\x40\xB5\xE7",                                 "�@电", {{0, 1}}},
        {"a gap of the table",           "\xA2\xAB\xB5\xE7",                                 "�电", {{0, 2}}},
        {"an ASCII trail is kept",       "\xA1" "AB",                                        "�AB", {{0, 1}}},
        {"lead, then a blank",           "\x81 x",                                           "� x", {{0, 1}}},
        {"lead, then a digit",           "\xB5\xE7\xB5" "2",                                 "电�2", {{2, 1}}},
        {"lead at the end",              "\xB5\xE7\xD3",                                     "电�", {{2, 1}}},
        {"lead, then 0x7F",              "\xB5\x7F" "ab",                                    "�\x7F" "ab", {{0, 1}}},
        {"lead, then 0xFF",              "\xB5\xFF\xB5\xE7",                                 "��电", {{0, 1}, {1, 1}}},
        {"two bad codes in a row",       "\xAA\xA1\xAA\xA2\xB5\xE7",                         "��电", {{0, 2}, {2, 2}}},
        {"GB18030's four bytes for •",   "\xB5\xE7\xD3\xB0\x81\x36\xA6\x31\xBE\xE7\xBC\xAF", "电影�6�1剧集", {{4, 1}, {6, 1}}},
        {"0xFF alone",                   "a\xFF" "b",                                        "a�b", {{1, 1}}},
        {"0xFF takes no trail",          "\xFF\xB5\xE7",                                     "�电", {{0, 1}}},
        {"0x80, the euro sign",          "\x80\xB5\xE7",                                     "€电", {}},
    };
    // clang-format on
    for (const Row& row : rows) {
        EXPECT_EQ(Decode(row.bytes), row.text) << row.name;
        std::vector<std::pair<std::size_t, std::size_t>> bad;
        for (const NonCodePage936Code& code : NonCodePage936Codes(row.bytes.data(), row.bytes.size()))
            bad.emplace_back(code.offset, code.length);
        EXPECT_EQ(bad, row.bad) << row.name;
        const std::optional<std::size_t> first = FirstNonCodePage936Byte(row.bytes.data(), row.bytes.size());
        EXPECT_EQ(first, row.bad.empty() ? std::nullopt : std::optional(row.bad.front().first)) << row.name;
    }
}

TEST(CodePage936, EmptyGivesEmpty) { EXPECT_EQ(Decode(""), ""); }

}  // namespace
}  // namespace vantelo
