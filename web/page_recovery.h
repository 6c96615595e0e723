#pragma once
// What a view does when its page cannot be shown: a navigation that failed or a
// site whose certificate is not valid gets the launcher's error page (never a
// way past the certificate); a page whose process ended unexpectedly is loaded
// again, and if it ends again soon, the error page takes its place. Once that
// page is asked for, further ends leave the view alone until the user asks for
// a page: every new process may end as well (a broken driver, the sandbox), and
// each one started is another to end.
#include <webkit2/webkit2.h>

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

// Connects the handlers to `view`; its state lives and dies with the view.
void RecoverFailedPages(WebKitWebView* view);

// The user asked for a page in `view` (an address written, a reload), before
// the engine is asked to load it: the end of its process is recovered again,
// and an older load's failure that comes in before the engine starts this one
// shows nothing. A navigation that reaches the engine's policy check while the
// view waits counts as well; this covers one whose process ends before it gets
// that far.
void UserAskedForPage(WebKitWebView* view);

}  // namespace vantelo
