#include "window/event_hold.h"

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
    if (HoldCount() == 0 && handler) handler();
}

}  // namespace vantelo
