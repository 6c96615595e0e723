#include "window/event_hold.h"

#include "base/fetch_in_progress.h"

namespace vantelo {
namespace {

int& HoldCount() {
    static int count = 0;
    return count;
}

}  // namespace

void HoldEvents() { ++HoldCount(); }

void ReleaseHeldEvents() {
    if (HoldCount() > 0) --HoldCount();
}

void RaiseEvent(Handler handler) {
    if (HoldCount() > 0 || !handler) return;
    // Raised while a handler waits for a fetch (not by input, which waits
    // itself, but by an assistive technology's click, say): after it.
    if (FetchWaitRunning()) return WhenNoFetch(handler);
    handler();
}

}  // namespace vantelo
