#pragma once
// What the checker says of one content file: an error (the users would see
// something wrong) or a warning (they may).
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

}  // namespace vantelo
