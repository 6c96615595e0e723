#pragma once
// A Wayland compositor for one test, in the test's private XDG_RUNTIME_DIR:
// - weston (Debian's weston 10) headless with Xwayland: a Wayland session
//   that also runs X programs;
// - mutter (GNOME's compositor) headless with Xwayland, on a session bus of
//   its own: the session Debian's and Ubuntu's GNOME start by default;
// - weston nested in the test's own X server (StartDesktop first), which
//   gives it a seat that real X input (XTEST) drives.
// weston's log carries every Wayland request its clients make and every event
// they get.
#include <sys/types.h>

#include <string>

namespace vantelo::test {

enum class CompositorKind { WestonWithXwayland, MutterWithXwayland, WestonNestedInX };

class WaylandCompositor {
public:
    explicit WaylandCompositor(CompositorKind kind);
    ~WaylandCompositor();
    WaylandCompositor(const WaylandCompositor&) = delete;
    WaylandCompositor& operator=(const WaylandCompositor&) = delete;

    const std::string& WaylandDisplay() const { return socket_; }
    // Xwayland's display, ":N", and the file that admits clients to it (empty
    // when it admits any); both empty without Xwayland.
    const std::string& XDisplay() const { return xDisplay_; }
    const std::string& XAuthority() const { return xAuthority_; }
    std::string Log() const;
    // Waits until the log holds `text`.
    bool WaitForLog(const std::string& text, int timeoutMs = 20000) const;

private:
    pid_t pid_ = 0;  // leads a process group of its own
    std::string socket_ = "vantelo-test-wayland";
    std::string log_;
    std::string xDisplay_;
    std::string xAuthority_;
};

}  // namespace vantelo::test
