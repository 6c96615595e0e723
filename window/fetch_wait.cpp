#include "window/fetch_wait.h"

#include <glib.h>

#include "base/fetch_in_progress.h"

namespace vantelo {

void WaitForFetch(const std::function<bool()>& done, std::optional<std::chrono::steady_clock::time_point> wakeAt) {
    if (done()) return;
    BeginFetchWait();
    guint timer = 0;
    if (wakeAt) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*wakeAt - std::chrono::steady_clock::now());
        timer = g_timeout_add_full(
            G_PRIORITY_HIGH, static_cast<guint>(std::max<long long>(0, left.count())),
            [](gpointer timer) {
                *static_cast<guint*>(timer) = 0;
                return G_SOURCE_REMOVE;
            },
            &timer, nullptr);
    }
    while (!done()) g_main_context_iteration(nullptr, TRUE);
    if (timer) g_source_remove(timer);
    EndFetchWait();
}

void WakeFetchWait() { g_main_context_wakeup(nullptr); }

}  // namespace vantelo
