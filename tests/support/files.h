#pragma once
// A file's bytes, whole, as the tests read what the program wrote or what
// they serve: "" for a file that cannot be read; and two bodies compared so that
// a failure says where they part, not the bodies themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vantelo::test {

inline std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Equal bytes, or where they first differ: the two sizes and a few bytes each
// side of that place, escaped, however large the bodies.
inline ::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    const auto at = static_cast<std::size_t>(
        std::mismatch(actual.begin(), actual.begin() + std::min(actual.size(), expected.size()), expected.begin())
            .first -
        actual.begin());
    auto excerpt = [at](const std::string& bytes) {
        const std::size_t from = at < 16 ? 0 : at - 16;
        std::string shown;
        for (char c : bytes.substr(from, 32)) {
            const auto u = static_cast<unsigned char>(c);
            if (u >= 0x20 && u < 0x7f && u != '\\') {
                shown += c;
            } else {
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02x", u);
                shown += hex;
            }
        }
        return "\"" + shown + "\"";
    };
    return ::testing::AssertionFailure() << actual.size() << " bytes where " << expected.size()
                                         << " were expected, first differing at byte " << at << ": " << excerpt(actual)
                                         << " against " << excerpt(expected);
}

}  // namespace vantelo::test
