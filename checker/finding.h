#pragma once
// What the checker says of one content file: an error (the users would see
// something wrong) or a warning (they may).
#include <chrono>
#include <string>
#include <vector>

namespace vantelo {

enum class Severity { Error, Warning };

struct Finding {
    std::string file;  // the file's path after the base, "/eyy/1.txt"
    Severity severity;
    // What kind of fault it is, for a script that reads the JSON: a word that
    // stays as it is when the message's wording changes ("saved-as-utf8").
    std::string kind;
    std::string message;
};

using Findings = std::vector<Finding>;

// A time as the findings write it, "5.5": seconds with one decimal, rounded
// up, so that a time past a bound never reads as the bound itself.
inline std::string SecondsText(std::chrono::milliseconds time) {
    const long long tenths = (time.count() + 99) / 100;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

}  // namespace vantelo
