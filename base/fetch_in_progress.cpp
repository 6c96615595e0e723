#include "base/fetch_in_progress.h"

#include <glib.h>

#include <deque>
#include <utility>

namespace vantelo {
namespace {

struct FetchWaitState {
    int waits = 0;
    std::deque<std::function<void()>> waiting;
    guint run = 0;  // the idle that runs what waited
};

// Lives as long as the process: what waits is dropped with it only at exit.
FetchWaitState& State() {
    static FetchWaitState* state = new FetchWaitState();
    return *state;
}

gboolean RunWhatWaited(gpointer) {
    FetchWaitState& state = State();
    state.run = 0;
    // One at a time: an action may fetch again, and what is left then waits
    // for that fetch to end too.
    while (state.waits == 0 && !state.waiting.empty()) {
        std::function<void()> action = std::move(state.waiting.front());
        state.waiting.pop_front();
        action();
    }
    return G_SOURCE_REMOVE;
}

// Once no fetch is waited for, from the main loop: never from inside the
// handler that waited.
void RunWhatWaitedSoon() {
    FetchWaitState& state = State();
    if (state.waits == 0 && !state.waiting.empty() && !state.run)
        state.run = g_idle_add_full(G_PRIORITY_DEFAULT, RunWhatWaited, nullptr, nullptr);
}

}  // namespace

void BeginFetchWait() { ++State().waits; }

void EndFetchWait() {
    FetchWaitState& state = State();
    if (state.waits > 0) --state.waits;
    RunWhatWaitedSoon();
}

bool FetchWaitRunning() { return State().waits > 0; }

void WhenNoFetch(std::function<void()> action) {
    if (!action) return;
    FetchWaitState& state = State();
    if (state.waits == 0 && state.waiting.empty()) return action();
    state.waiting.push_back(std::move(action));
    RunWhatWaitedSoon();
}

}  // namespace vantelo
