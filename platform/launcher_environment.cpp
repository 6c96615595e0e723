#include "platform/launcher_environment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/gobject_ref.h"

namespace vantelo {
namespace {

// Each variable the launcher set, with the user's value before it.
std::vector<std::pair<std::string, std::optional<std::string>>>& Changed() {
    static std::vector<std::pair<std::string, std::optional<std::string>>> changed;
    return changed;
}

// Whether the user's environment names a value for `name` (an empty one names none).
bool Given(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

void Remember(const char* name) {
    for (const auto& [changed, before] : Changed())
        if (changed == name) return;
    const char* before = std::getenv(name);
    Changed().emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
}

// A session bus address whose socket is not there: left behind by a session
// that has ended, or handed on by su or sudo from another user's. The engine
// cannot proxy it into its sandbox, and its page processes do not start where
// even the socket's folder is gone. Other kinds of address are taken as given.
bool Unreachable(const std::string& address) {
    static const std::string kPath = "unix:path=";
    if (address.compare(0, kPath.size(), kPath) != 0 || address.find(';') != std::string::npos) return false;
    const std::string path = address.substr(kPath.size(), address.find(',') - kPath.size());
    struct stat st {};
    return stat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode);
}

std::string& UserFolder() {
    static std::string folder;
    return folder;
}

}  // namespace

void KeepUserFolder() {
    if (!UserFolder().empty()) return;
    gchar* current = g_get_current_dir();
    UserFolder() = current && g_file_test(current, G_FILE_TEST_IS_DIR) ? current : g_get_home_dir();
    g_free(current);
}

void InUserFolder(const std::function<void()>& start) {
    gchar* own = g_get_current_dir();
    const bool moved = !UserFolder().empty() && chdir(UserFolder().c_str()) == 0;
    start();
    if (moved && own && chdir(own) != 0) {
        // Ignored: the launcher reads nothing relative to its folder.
    }
    g_free(own);
}

void SetForLauncher(const char* name, const char* value) {
    Remember(name);
    setenv(name, value, 1);
}

void GiveUserEnvironment(GAppLaunchContext* context) {
    if (!context) return;
    for (const auto& [name, before] : Changed()) {
        if (before) g_app_launch_context_setenv(context, name.c_str(), before->c_str());
        else g_app_launch_context_unsetenv(context, name.c_str());
    }
}

void ReachSessionBusBeforeChanges() {
    if (Given("DBUS_SESSION_BUS_ADDRESS")) {
        if (!Unreachable(std::getenv("DBUS_SESSION_BUS_ADDRESS"))) return;
        // As if there were none.
        Remember("DBUS_SESSION_BUS_ADDRESS");
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    if (!Given("DISPLAY")) return;  // no X: nothing is started for it
    GError* error = nullptr;
    GCharsRef address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error));
    // No bus to be had: the others find none either, and go without.
    if (!address.get()) {
        g_clear_error(&error);
        return;
    }
    // Found, so the others do not ask X for it a second time.
    SetForLauncher("DBUS_SESSION_BUS_ADDRESS", address.get());
}

}  // namespace vantelo
