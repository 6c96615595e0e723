#pragma once
// Whether the addresses in the address files answer: each is asked for as
// the box or the browser would, redirects followed, with a short time-out.
#include <chrono>

#include "checker/content_set.h"
#include "checker/finding.h"

namespace vantelo {

inline constexpr std::chrono::seconds kAnswerTimeout{5};

Findings AddressAnswerFindings(const ContentSet& set);

}  // namespace vantelo
