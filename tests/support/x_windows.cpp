#include "tests/support/x_windows.h"

#include <X11/Xatom.h>

#include <thread>

namespace vantelo::test {

Window TopLevelTitled(Display* x, const std::string& title) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    Window found = 0;
    if (XGetWindowProperty(x, DefaultRootWindow(x), XInternAtom(x, "_NET_CLIENT_LIST", False), 0, 1024, False,
                           XA_WINDOW, &type, &format, &n, &after, &data) == Success && data) {
        auto* windows = reinterpret_cast<Window*>(data);
        for (unsigned long i = 0; i < n && !found; ++i) {
            unsigned char* name = nullptr;
            unsigned long length;
            if (XGetWindowProperty(x, windows[i], XInternAtom(x, "_NET_WM_NAME", False), 0, 256, False,
                                   XInternAtom(x, "UTF8_STRING", False), &type, &format, &length, &after,
                                   &name) == Success && name) {
                if (title == reinterpret_cast<char*>(name)) found = windows[i];
                XFree(name);
            }
        }
    }
    if (data) XFree(data);
    return found;
}

Window ActiveWindow(Display* x) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    Window active = 0;
    if (XGetWindowProperty(x, DefaultRootWindow(x), XInternAtom(x, "_NET_ACTIVE_WINDOW", False), 0, 1, False,
                           XA_WINDOW, &type, &format, &n, &after, &data) == Success && data && n == 1)
        active = *reinterpret_cast<Window*>(data);
    if (data) XFree(data);
    return active;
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
    return PollUntil([&] {
        const Window window = TopLevelTitled(x, title);
        return window && ActiveWindow(x) == window;
    }, limit);
}

}  // namespace vantelo::test
