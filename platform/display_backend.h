#pragma once
// Which display the toolkit opens. The window's centring, its fixed frame and
// its keys rest on an X window manager: in a Wayland session that also offers
// X (GNOME or KDE with Xwayland) the launcher runs through X; with no X display
// at all it runs on Wayland itself.
namespace vantelo {

// Before the toolkit opens a display: where there is an X display, X for the
// launcher and its page processes (GDK_BACKEND=x11). A GDK_BACKEND the user
// set stands as it is. Programs the launcher starts for the desktop get the
// environment as it was before, and choose their display themselves.
void PinDisplayBackend();

// What decides which display the toolkit opens.
struct DisplayEnvironment {
    const char* gdkBackend = nullptr;      // GDK_BACKEND
    const char* waylandDisplay = nullptr;  // WAYLAND_DISPLAY
    const char* runtimeDir = nullptr;      // XDG_RUNTIME_DIR, where a Wayland socket lives
    const char* display = nullptr;         // DISPLAY
};

// Whether the toolkit will open an X11 display, picking its backend as GDK
// does: the backends GDK_BACKEND names, in order ("*" or none: Wayland, then
// X11), the first that can connect.
bool OpensX11Display(const DisplayEnvironment& environment);
// The same for this process's environment as it stands (after the pin).
bool ToolkitOpensX11();

}  // namespace vantelo
