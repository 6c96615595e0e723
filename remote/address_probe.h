#pragma once
// Whether addresses answer, as the staff's checker asks before the users do:
// each one asked for at once on a thread of its own, redirects followed, and
// only its status and how long it took read. The launcher itself never probes.
#include <chrono>
#include <string>
#include <vector>

#include "remote/fetch_result.h"

namespace vantelo {

struct ProbeResult {
    long status = 0;  // of the last response, redirects followed; 0 when none came
    FetchFailure failure = FetchFailure::None;
    // Where the last response sent the probe, as its Location header says
    // ("" when it has none): for a redirect a browser would not follow, or
    // would follow too many times to end.
    std::string location;
    bool tooManyRedirects = false;  // more than kProbeRedirects
    // From the probe's start to its end: its status known, or no answer. A
    // user who clicks waits at least that long for the page.
    std::chrono::milliseconds took{0};
};

// How many redirects a probe follows, as many as the engine's box does.
inline constexpr long kProbeRedirects = 20;

// One result per address, in their order; none takes longer than `timeout`.
std::vector<ProbeResult> ProbeAddresses(const std::vector<std::string>& addresses, std::chrono::milliseconds timeout);

}  // namespace vantelo
