#pragma once
// Top-level windows as the window manager tells of them, read over any X
// connection: for tests whose windows belong to another process, which wait
// for what the window manager has done with them rather than for a while.
#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <string>

namespace vantelo::test {

// A top-level window among the window manager's clients (_NET_CLIENT_LIST)
// with this title (_NET_WM_NAME); 0 if none.
Window TopLevelTitled(Display* x, const std::string& title);
// The window the window manager has made the active one (_NET_ACTIVE_WINDOW);
// 0 if none.
Window ActiveWindow(Display* x);
// Asks `done` every 20 ms until it says so, for `limit` at most; whether it did.
bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20));
// Waits until the window manager has made `window` the active one: it has the
// keyboard, and a key pressed now is its.
bool WaitUntilActive(Display* x, Window window, std::chrono::milliseconds limit = std::chrono::seconds(20));
// The same for the top-level window titled so, which may not be listed yet.
bool WaitUntilActive(Display* x, const std::string& title, std::chrono::milliseconds limit = std::chrono::seconds(20));

}  // namespace vantelo::test
