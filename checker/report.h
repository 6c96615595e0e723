#pragma once
// The checker's findings as people read them, or as JSON for a publishing script.
#include <string>
#include <string_view>

#include "checker/content_set.h"
#include "checker/finding.h"

namespace vantelo {

// A text as it may be printed: what the content server sent reaches no
// terminal as it is. Control characters (C0 and DEL as \x1b, C1 as \u009b),
// the marks that turn a line's direction (\u202e) and bytes that are not
// UTF-8 (\xff) are written as those escapes; the rest passes.
std::string Printable(std::string_view text);

// One line a finding, "/eyy/1.txt: error: …", and a last line that counts them;
// every text in it, and in the JSON, printable.
std::string TextReport(const std::string& base, const Findings& findings);
// {"base": …, "errors": n, "warnings": n, "files": [{"file": …, "found": …,
// "text": …, "findings": [{"severity": …, "kind": …, "message": …}]}]}, every
// one of the eleven files listed, in the launcher's order, with the text the
// launcher makes of it (null where there is none).
std::string JsonReport(const ContentSet& set, const Findings& findings);
// {"base": …, "error": …}: why nothing could be checked.
std::string JsonError(const std::string& base, const std::string& why);

}  // namespace vantelo
