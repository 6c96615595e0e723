#pragma once
// The content server's texts are bytes in code page 936 (GBK); the toolkit and
// the engine take UTF-8. A code that is not valid GBK becomes one U+FFFD and
// the rest of the text still comes through (code_page_936.cpp says which bytes
// such a code takes).
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vantelo {
std::string DecodeCodePage936(const char* bytes, std::size_t length);
// The offset of the first byte of the first code the decode replaces; none when
// all are code page 936.
std::optional<std::size_t> FirstNonCodePage936Byte(const char* bytes, std::size_t length);
// Every code the decode replaces, in order: where it starts and how many bytes
// its one U+FFFD stands for.
struct NonCodePage936Code {
    std::size_t offset = 0;
    std::size_t length = 0;
};
std::vector<NonCodePage936Code> NonCodePage936Codes(const char* bytes, std::size_t length);
}  // namespace vantelo
