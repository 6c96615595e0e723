#include "tests/support/wayland_compositor.h"

#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"

namespace vantelo::test {

namespace fs = std::filesystem;

WaylandCompositor::WaylandCompositor(CompositorKind kind) {
    const std::string runtime = g_get_user_runtime_dir();
    log_ = runtime + "/compositor.log";
    std::vector<std::string> args;
    if (kind == CompositorKind::MutterWithXwayland) {
        args = {"dbus-run-session", "--",
                "mutter",           "--wayland",
                "--headless",       "--virtual-monitor",
                "1024x768",         "--wayland-display=" + socket_};
    } else {
        args = {"weston",       "--socket=" + socket_, "--width=1024",
                "--height=768", "--use-pixman",        "--logger-scopes=log,proto,xwm-wm-x11",
                "--log=" + log_};
        if (kind == CompositorKind::WestonWithXwayland) {
            args.push_back("--backend=headless-backend.so");
            args.push_back("--xwayland");
        } else {
            args.push_back("--backend=x11-backend.so");
        }
    }
    ChildOptions options;
    options.endsWithTest = false;
    options.ownGroup = true;
    if (kind == CompositorKind::MutterWithXwayland) options.errors = log_;
    options.beforeStart = [kind] {
        unsetenv("WAYLAND_DISPLAY");
        if (kind != CompositorKind::WestonNestedInX) unsetenv("DISPLAY");
    };
    pid_ = StartChild(args, options);
    const std::string socket = runtime + "/" + socket_;
    for (int i = 0; i < 2000 && !fs::exists(socket); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!fs::exists(socket)) throw std::runtime_error("the compositor did not start: " + Log());
    if (kind == CompositorKind::WestonNestedInX) return;

    // Xwayland starts when the first X program connects; its display is named
    // in the log at once.
    const std::regex named(kind == CompositorKind::MutterWithXwayland ? "Using public X11 display (:[0-9]+)"
                                                                      : "xserver listening on display (:[0-9]+)");
    std::smatch m;
    for (int i = 0; i < 1000; ++i) {
        const std::string log = Log();
        if (std::regex_search(log, m, named)) {
            xDisplay_ = m[1];
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (xDisplay_.empty()) throw std::runtime_error("no Xwayland: " + Log());
    if (kind == CompositorKind::MutterWithXwayland)
        for (const auto& entry : fs::directory_iterator(runtime))
            if (entry.path().filename().string().rfind(".mutter-Xwaylandauth.", 0) == 0) xAuthority_ = entry.path();
}

WaylandCompositor::~WaylandCompositor() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

std::string WaylandCompositor::Log() const {
    std::ifstream in(log_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool WaylandCompositor::WaitForLog(const std::string& text, int timeoutMs) const {
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        if (Log().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return Log().find(text) != std::string::npos;
}

}  // namespace vantelo::test
