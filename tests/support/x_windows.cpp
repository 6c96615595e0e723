#include "tests/support/x_windows.h"

#include <X11/Xatom.h>

#include <thread>
#include <vector>

namespace vantelo::test {

namespace {

// A property of the root window that lists windows (_NET_CLIENT_LIST,
// _NET_ACTIVE_WINDOW); empty where the window manager has not set it.
std::vector<Window> RootWindows(Display* x, const char* property) {
    Atom type;
    int format;
    unsigned long n = 0, after;
    unsigned char* data = nullptr;
    std::vector<Window> windows;
    if (XGetWindowProperty(x, DefaultRootWindow(x), XInternAtom(x, property, False), 0, 1024, False, XA_WINDOW, &type,
                           &format, &n, &after, &data) == Success &&
        data)
        windows.assign(reinterpret_cast<Window*>(data), reinterpret_cast<Window*>(data) + n);
    if (data) XFree(data);
    return windows;
}

}  // namespace

Window TopLevelTitled(Display* x, const std::string& title) {
    for (Window window : RootWindows(x, "_NET_CLIENT_LIST")) {
        Atom type;
        int format;
        unsigned long length, after;
        unsigned char* name = nullptr;
        bool same = false;
        if (XGetWindowProperty(x, window, XInternAtom(x, "_NET_WM_NAME", False), 0, 256, False,
                               XInternAtom(x, "UTF8_STRING", False), &type, &format, &length, &after,
                               &name) == Success &&
            name)
            same = title == reinterpret_cast<char*>(name);
        if (name) XFree(name);
        if (same) return window;
    }
    return 0;
}

Window ActiveWindow(Display* x) {
    const std::vector<Window> active = RootWindows(x, "_NET_ACTIVE_WINDOW");
    return active.size() == 1 ? active.front() : 0;
}

bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool WaitUntilActive(Display* x, Window window, std::chrono::milliseconds limit) {
    return window && PollUntil([&] { return ActiveWindow(x) == window; }, limit);
}

bool WaitUntilActive(Display* x, const std::string& title, std::chrono::milliseconds limit) {
    return PollUntil(
        [&] {
            const Window window = TopLevelTitled(x, title);
            return window && ActiveWindow(x) == window;
        },
        limit);
}

}  // namespace vantelo::test
