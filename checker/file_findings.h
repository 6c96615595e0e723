#pragma once
// What is wrong with one content file's bytes, judged by the launcher's own
// rules: its status, its encoding, and what its text does on a button, in the
// box or in the default browser. Nothing here touches the network or the
// display; the addresses' answers and the captions' fit are judged apart.
#include <string>

#include "checker/content_set.h"
#include "checker/finding.h"

namespace vantelo {

Findings FileFindings(const ReadFile& read, bool fromServer);

// The text the launcher makes of the file: cut at its first zero byte and
// decoded from code page 936, as UTF-8.
std::string LauncherText(const ReadFile& read);

// The address a file's text leads to, as the box or the default browser would
// ask for it; empty when the file holds no http or https address.
std::string AddressToAsk(const ReadFile& read);

}  // namespace vantelo
