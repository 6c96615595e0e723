#pragma once
// How often a page whose process ended unexpectedly is loaded again: every
// new process may end as well (a broken driver, the sandbox), and each one
// started is another to end.
#include <chrono>
#include <optional>

namespace vantelo {

// Whether the page that just ended is loaded again (true) or replaced by the
// error page (false): again, unless it comes within the quiet time after the
// end before. The quiet time is 10 s after the first end and doubles with each
// end after that, up to an hour, so that a page that ends at a steady pace is
// not reloaded for ever however slow the pace.
class CrashAllowance {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kFirstQuietTime{10};
    static constexpr std::chrono::seconds kLongestQuietTime{3600};
    bool ReloadAfterEndAt(Clock::time_point now);

private:
    std::optional<Clock::time_point> lastEnd_;
    std::chrono::seconds quietTime_ = kFirstQuietTime;
};

}  // namespace vantelo
