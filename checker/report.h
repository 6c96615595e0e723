#pragma once
// The checker's findings as people read them, or as JSON for a publishing script.
#include <string>

#include "checker/finding.h"

namespace vantelo {

// One line a finding, "/eyy/1.txt: error: …", and a last line that counts them.
std::string TextReport(const std::string& base, const Findings& findings);
// {"base": …, "errors": n, "warnings": n, "files": [{"file": …, "findings": [{"severity": …, "message": …}]}]},
// every one of the eleven files listed, in the launcher's order.
std::string JsonReport(const std::string& base, const Findings& findings);

}  // namespace vantelo
