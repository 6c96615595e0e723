// Which display the toolkit opens, told from the environment as GDK picks it.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/display_backend.h"

namespace vantelo::test {
namespace {

// A folder with a Wayland compositor's socket in it, as a session has.
class RuntimeFolder {
public:
    RuntimeFolder() {
        char name[] = "/tmp/vantelo-runtime-XXXXXX";
        folder_ = mkdtemp(name);
        socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = folder_ + "/wayland-0";
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    ~RuntimeFolder() {
        close(socket_);
        unlink((folder_ + "/wayland-0").c_str());
        rmdir(folder_.c_str());
    }
    const char* path() const { return folder_.c_str(); }

private:
    std::string folder_;
    int socket_ = -1;
};

TEST(DisplayBackend, TellsAnX11DisplayAsTheToolkitPicksItsBackend) {
    const RuntimeFolder withCompositor;
    const char* const empty = "/tmp";  // a runtime folder with no compositor in it
    struct Case {
        const char* backend;
        const char* waylandDisplay;
        const char* runtimeDir;
        const char* display;
        bool x11;
    };
    const std::string socketPath = std::string(withCompositor.path()) + "/wayland-0";
    const Case cases[] = {
        {nullptr, nullptr, empty, ":5", true},                   // X11 session
        {nullptr, nullptr, withCompositor.path(), ":5", false},  // Wayland first, XWayland aside
        {nullptr, "wayland-0", withCompositor.path(), ":5", false},
        {nullptr, "wayland-9", withCompositor.path(), ":5", true},  // a compositor that is not there
        {nullptr, socketPath.c_str(), nullptr, ":5", false},        // a socket named by its path
        {"x11", nullptr, withCompositor.path(), ":5", true},
        {"wayland", nullptr, empty, ":5", false},  // nothing opens at all
        {"wayland,x11", nullptr, empty, ":5", true},
        {"*", nullptr, withCompositor.path(), ":5", false},
        {"broadway", nullptr, empty, ":5", false},
        {nullptr, nullptr, empty, nullptr, false},  // no display at all
        {"x11", nullptr, empty, "", false},
    };
    for (const Case& c : cases) {
        const DisplayEnvironment environment{c.backend, c.waylandDisplay, c.runtimeDir, c.display};
        EXPECT_EQ(OpensX11Display(environment), c.x11)
            << "GDK_BACKEND=" << (c.backend ? c.backend : "(unset)")
            << " WAYLAND_DISPLAY=" << (c.waylandDisplay ? c.waylandDisplay : "(unset)")
            << " XDG_RUNTIME_DIR=" << (c.runtimeDir ? c.runtimeDir : "(unset)")
            << " DISPLAY=" << (c.display ? c.display : "(unset)");
    }
}

}  // namespace
}  // namespace vantelo::test
