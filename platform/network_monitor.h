#pragma once
// The desktop's word on the network (GIO's network monitor): the launcher
// asks again for what it could not get once the network is there again.
#include <glib-object.h>

#include <functional>

namespace vantelo {

// Calls `available` on the UI thread each time the monitor tells of a change
// after which the network is available (it came back, or another one came),
// for the rest of the run.
void WhenNetworkAvailable(std::function<void()> available);
// The same for as long as `owner` lives: the calls end with it.
void WhenNetworkAvailable(GObject* owner, std::function<void()> available);

}  // namespace vantelo
