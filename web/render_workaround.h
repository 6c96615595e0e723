#pragma once
// The engine's rendering defaults that keep pages visible and cheap where its
// accelerated path does not pay: set in the environment before the toolkit
// starts any thread, since the engine reads them when its first view is made.
#include <string>

namespace vantelo {

// What decides which display the toolkit opens.
struct DisplayEnvironment {
    const char* gdkBackend = nullptr;      // GDK_BACKEND
    const char* waylandDisplay = nullptr;  // WAYLAND_DISPLAY
    const char* runtimeDir = nullptr;      // XDG_RUNTIME_DIR, where a Wayland socket lives
    const char* display = nullptr;         // DISPLAY
};
DisplayEnvironment CurrentDisplayEnvironment();

// Whether the toolkit will open an X11 display, picking its backend as GDK
// does: the backends GDK_BACKEND names, in order ("*" or none: Wayland, then
// X11), the first that can connect.
bool OpensX11Display(const DisplayEnvironment& environment);

// Call once, before the toolkit starts.
void ApplyRenderWorkaround();

}  // namespace vantelo
