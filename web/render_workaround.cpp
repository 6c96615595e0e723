// Two cases where the engine's DMA-BUF renderer (WebKitGTK 2.42 and later) is
// better left off under X11:
// - NVIDIA's proprietary driver: the web view stays blank (the page loads and
//   answers clicks, but nothing is painted). Drop this case once Debian's
//   WebKitGTK paints there without it: start the launcher with the variable
//   unset and look.
// - No GPU render node at all (a virtual machine, a remote desktop): there is
//   no GPU to share buffers with, and the renderer runs its GL compositor on
//   Mesa's software rasteriser instead, which loads LLVM into the page's process
//   and keeps GL surfaces besides: about 60 MiB more for the same page, painted
//   the same.
#include "web/render_workaround.h"

#include <gdk/gdk.h>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace vantelo {
namespace {

bool HasGpuRenderNode() {
    glob_t nodes{};
    bool usable = false;
    if (glob("/dev/dri/renderD*", 0, nullptr, &nodes) == 0)
        for (std::size_t i = 0; i < nodes.gl_pathc && !usable; ++i)
            usable = access(nodes.gl_pathv[i], R_OK | W_OK) == 0;
    globfree(&nodes);
    return usable;
}

}  // namespace

DisplayEnvironment CurrentDisplayEnvironment() {
    return DisplayEnvironment{std::getenv("GDK_BACKEND"), std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_RUNTIME_DIR"),
                              std::getenv("DISPLAY")};
}

namespace {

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

void ApplyRenderWorkaround() {
    // A value the user set, either way, stands.
    if (std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER")) return;
    if (!OpensX11Display(CurrentDisplayEnvironment())) return;
    const bool nvidia = access("/proc/driver/nvidia/version", F_OK) == 0;
    if (nvidia || !HasGpuRenderNode()) setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 1);
}

}  // namespace vantelo
