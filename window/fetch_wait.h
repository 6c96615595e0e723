#pragma once
// How the UI thread waits for a fetch: with its main loop running, so that the
// engine's pages go on loading and painting, while the window itself stands
// still. The user's input made meanwhile waits, in order, until the handler
// that fetched has returned (window/input_order); what would ask something of
// the user waits until the fetch has ended (base/fetch_in_progress); no
// handler of the window runs (window/event_hold).
#include <chrono>
#include <functional>
#include <optional>

namespace vantelo {

// Runs the main loop until `done` says so. `done` is asked again each time
// the loop is woken (WakeFetchWait), and at `wakeAt` when there is one.
void WaitForFetch(const std::function<bool()>& done,
                  std::optional<std::chrono::steady_clock::time_point> wakeAt = std::nullopt);
// Wakes the waiting UI thread; for the fetch threads, safe from any thread.
void WakeFetchWait();

}  // namespace vantelo
