#pragma once
// Whether the addresses in the address files answer: each is asked for as
// the box or the browser would, redirects followed, and how long it took.
#include <chrono>

#include "checker/content_set.h"
#include "checker/finding.h"

namespace vantelo {

// An address that answers later than this keeps the users waiting after a
// click: a warning, whatever it answers.
inline constexpr std::chrono::seconds kSlowAnswer{5};
// How long a probe waits for an answer before it says there is none: long
// enough that a slow page the box would still show is not called silent.
inline constexpr std::chrono::seconds kAnswerTimeout{30};

Findings AddressAnswerFindings(const ContentSet& set);

}  // namespace vantelo
