#pragma once
// Events and the handlers they raise. While the window is being built, or a
// fatal error is being shown, events reach no handler and are lost; otherwise
// a handler runs at once, on the UI thread, from the event that raised it, or,
// while another handler waits for a fetch, once that fetch has ended.
#include "window/window_records.h"

namespace vantelo {

// Holds are counted: each HoldEvents is undone by one ReleaseHeldEvents.
void HoldEvents();
void ReleaseHeldEvents();
// Runs `handler` now, synchronously, unless events are held, nothing is bound
// or a fetch is being waited for (then after it).
void RaiseEvent(Handler handler);

}  // namespace vantelo
