#pragma once
// A file's bytes, whole, as the tests read what the program wrote or what
// they serve: "" for a file that cannot be read.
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

}  // namespace vantelo::test
