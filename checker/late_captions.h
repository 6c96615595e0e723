#pragma once
// Whether the captions come in time: the launcher fetches the five at its
// start, one after another, and shows its window by the start-up budget,
// whether they have come or not. A caption that comes later is a blank button.
#include "checker/content_set.h"
#include "checker/finding.h"

namespace vantelo {

// Nothing for a set read from a folder, whose files take no time to come.
Findings LateCaptionFindings(const ContentSet& set);

}  // namespace vantelo
