#pragma once
// What a view does when its page cannot be shown: a navigation that failed or a
// site whose certificate is not valid gets the launcher's error page (never a
// way past the certificate); a page whose process ended unexpectedly is loaded
// again once, and if it ends again soon, the error page takes its place instead
// of reloading in a loop.
#include <webkit2/webkit2.h>

#include <chrono>
#include <optional>

namespace vantelo {

// Whether the page that just ended is loaded again (true) or replaced by the
// error page (false): again, unless the last end was less than 10 s ago. Ten
// quiet seconds start the count afresh.
class CrashAllowance {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kQuietTime{10};
    bool ReloadAfterEndAt(Clock::time_point now);

private:
    std::optional<Clock::time_point> lastEnd_;
};

// Connects the handlers to `view`; its state lives and dies with the view.
void RecoverFailedPages(WebKitWebView* view);

}  // namespace vantelo
