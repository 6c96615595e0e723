#pragma once
// A desktop's notification server (org.freedesktop.Notifications) on a session
// bus of the test's own, recording what it is asked to show. The bus is one
// for the process: GLib keeps its connection to the session bus for good.
#include <gio/gio.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vantelo::test {

// Starts the process's session bus, once, and points DBUS_SESSION_BUS_ADDRESS
// at it. Nothing can be started on demand on it: no service is installed.
void StartSessionBusOfOurOwn();

struct ShownNotification {
    std::string appName, appIcon, summary, body;
    // The hints the desktop finds the program by: its desktop entry's name
    // and an icon's path, where one is given.
    std::string desktopEntry, imagePath;
    std::uint32_t replaces = 0;
};

class NotificationServer {
public:
    NotificationServer();  // the bus started and the name owned when it returns; throws otherwise
    ~NotificationServer();
    NotificationServer(const NotificationServer&) = delete;
    NotificationServer& operator=(const NotificationServer&) = delete;

    // What was shown and taken away so far. Calls are answered on the main
    // loop: pump it to let them in.
    const std::vector<ShownNotification>& Shown() const { return shown_; }
    const std::vector<std::uint32_t>& Closed() const { return closed_; }
    // Gives up the name: the desktop has no notification server any more.
    void Leave();

private:
    static void OnCall(GDBusConnection*, const char*, const char*, const char*, const char* method,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);
    GDBusConnection* connection_ = nullptr;
    unsigned registration_ = 0;
    bool owning_ = false;
    std::vector<ShownNotification> shown_;
    std::vector<std::uint32_t> closed_;
};

}  // namespace vantelo::test
