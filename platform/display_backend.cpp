#include "platform/display_backend.h"

#include <gdk/gdk.h>
#include <sys/stat.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/launcher_environment.h"

namespace vantelo {

void PinDisplayBackend() {
    const char* chosen = std::getenv("GDK_BACKEND");
    if (chosen && *chosen) return;
    const char* x = std::getenv("DISPLAY");
    if (!x || !*x) return;  // Wayland only: the toolkit's own choice
    // The environment rather than the toolkit's allowed list, so that the
    // engine's page processes take the same display as the window.
    SetForLauncher("GDK_BACKEND", "x11");
}

namespace {

DisplayEnvironment CurrentDisplayEnvironment() {
    return DisplayEnvironment{std::getenv("GDK_BACKEND"), std::getenv("WAYLAND_DISPLAY"),
                              std::getenv("XDG_RUNTIME_DIR"), std::getenv("DISPLAY")};
}

// Whether a Wayland compositor's socket is there: WAYLAND_DISPLAY, or
// "wayland-0", under the runtime folder unless it is a path of its own.
bool WaylandReachable(const DisplayEnvironment& e) {
#ifdef GDK_WINDOWING_WAYLAND
    const std::string name = e.waylandDisplay && *e.waylandDisplay ? e.waylandDisplay : "wayland-0";
    std::string path = name;
    if (name.front() != '/') {
        if (!e.runtimeDir || !*e.runtimeDir) return false;
        path = std::string(e.runtimeDir) + "/" + name;
    }
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
#else
    (void)e;
    return false;
#endif
}

bool X11Reachable(const DisplayEnvironment& e) {
#ifdef GDK_WINDOWING_X11
    return e.display && *e.display;
#else
    (void)e;
    return false;
#endif
}

}  // namespace

bool OpensX11Display(const DisplayEnvironment& e) {
    const std::string backends = e.gdkBackend && *e.gdkBackend ? e.gdkBackend : "*";
    std::stringstream list(backends);
    std::string backend;
    while (std::getline(list, backend, ',')) {
        if (backend == "*") {
            if (WaylandReachable(e)) return false;
            if (X11Reachable(e)) return true;
        } else if (backend == "wayland") {
            if (WaylandReachable(e)) return false;
        } else if (backend == "x11") {
            if (X11Reachable(e)) return true;
        }
    }
    return false;
}

bool ToolkitOpensX11() { return OpensX11Display(CurrentDisplayEnvironment()); }

}  // namespace vantelo
