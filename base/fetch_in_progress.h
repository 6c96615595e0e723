#pragma once
// While the UI thread waits for a content fetch, its main loop goes on: the
// engine's pages go on loading and painting. Nothing of the user's is handled
// meanwhile: what would ask something of the user, or act on the user's
// input, waits here until the fetch has ended, and then runs in the order it
// was asked, from the main loop.
#include <functional>

namespace vantelo {

// Counted: each BeginFetchWait is undone by one EndFetchWait. The last end
// lets what waited run, once the main loop is back (after the handler that
// fetched has returned).
void BeginFetchWait();
void EndFetchWait();
bool FetchWaitRunning();

// Runs `action` now when no fetch is being waited for; otherwise keeps it
// until the wait has ended.
void WhenNoFetch(std::function<void()> action);

}  // namespace vantelo
