#pragma once
// A display of the checker's own, for a machine without one (a publishing
// script on a server) or for a check that should not show on the desktop: a
// private X server (Xvfb) started for the run and ended with it.
#include <sys/types.h>

#include <string>

namespace vantelo {

// Starts the private server and points DISPLAY at it (WAYLAND_DISPLAY
// unset), before the toolkit starts; and, where the user has no session bus,
// a bus of the run's own. False, with why, when the display cannot start.
bool StartOwnDisplay(std::string* why);
// Whether the environment names a display already.
bool DisplayGiven();
// Whether `pid` is the private server or bus.
bool OfOwnDisplay(pid_t pid);
// Ends the private server and bus, if they were started.
void EndOwnDisplay();

}  // namespace vantelo
