#include "tests/support/notification_server.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "tests/support/child_process.h"

namespace vantelo::test {
namespace {

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";

constexpr const char* kInterface = R"(<node><interface name="org.freedesktop.Notifications">
  <method name="Notify">
    <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
    <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
    <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
  </method>
  <method name="CloseNotification"><arg type="u" direction="in"/></method>
  <method name="GetCapabilities"><arg type="as" direction="out"/></method>
  <method name="GetServerInformation">
    <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
    <arg type="s" direction="out"/>
  </method>
</interface></node>)";

// A session bus as a desktop's is configured, less the folders of services it
// could start: a name nobody owns stays unowned.
constexpr const char* kBusConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

std::string HintText(GVariant* hints, const char* key) {
    const char* value = nullptr;
    return g_variant_lookup(hints, key, "&s", &value) && value ? value : "";
}

GVariant* CallBus(GDBusConnection* connection, const char* method, GVariant* parameters, const char* replyType) {
    return g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus", method, parameters, G_VARIANT_TYPE(replyType),
                                       G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
}

}  // namespace

void StartSessionBusOfOurOwn() {
    static bool started = false;
    if (started) return;
    char dir[] = "/tmp/vantelo-bus-XXXXXX";
    if (!mkdtemp(dir)) throw std::runtime_error("mkdtemp");
    const std::string config = std::string(dir) + "/session.conf";
    std::ofstream(config) << kBusConfig;
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    ChildOptions options;
    options.beforeStart = [&] { close(fds[0]); };
    const pid_t pid = StartChild({"dbus-daemon", "--config-file=" + config, "--nofork", "--nopidfile",
                                  "--print-address=" + std::to_string(fds[1])},
                                 options);
    close(fds[1]);
    std::string address;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') address += c;
    close(fds[0]);
    if (pid <= 0 || address.empty()) throw std::runtime_error("dbus-daemon did not start");
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    // GLib then sends notifications the way it does on a plain desktop, to
    // org.freedesktop.Notifications: GNOME's own service (org.gtk.Notifications)
    // is not on this bus, and neither a portal nor a backend is asked for.
    unsetenv("GTK_USE_PORTAL");
    unsetenv("GNOTIFICATION_BACKEND");
    started = true;
}

NotificationServer::NotificationServer() {
    StartSessionBusOfOurOwn();
    GError* error = nullptr;
    connection_ = g_dbus_connection_new_for_address_sync(
        g_getenv("DBUS_SESSION_BUS_ADDRESS"),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!connection_) {
        const std::string why = error->message;
        g_error_free(error);
        throw std::runtime_error("no session bus: " + why);
    }
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, nullptr);
    static const GDBusInterfaceVTable vtable = {OnCall, nullptr, nullptr, {}};
    registration_ =
        g_dbus_connection_register_object(connection_, kPath, node->interfaces[0], &vtable, this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    // 4: not queued behind another owner; 1: the primary owner now.
    GVariant* reply = CallBus(connection_, "RequestName", g_variant_new("(su)", kName, 4u), "(u)");
    guint32 result = 0;
    if (reply) {
        g_variant_get(reply, "(u)", &result);
        g_variant_unref(reply);
    }
    if (result != 1) throw std::runtime_error("the notification server's name is taken");
    owning_ = true;
}

NotificationServer::~NotificationServer() {
    Leave();
    if (registration_) g_dbus_connection_unregister_object(connection_, registration_);
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
}

void NotificationServer::Leave() {
    if (!owning_) return;
    if (GVariant* reply = CallBus(connection_, "ReleaseName", g_variant_new("(s)", kName), "(u)"))
        g_variant_unref(reply);
    owning_ = false;
}

void NotificationServer::OnCall(GDBusConnection*, const char*, const char*, const char*, const char* method,
                                GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<NotificationServer*>(data);
    if (g_str_equal(method, "Notify")) {
        const char *appName, *appIcon, *summary, *body;
        guint32 replaces = 0;
        GVariant* hints = g_variant_get_child_value(parameters, 6);
        g_variant_get_child(parameters, 0, "&s", &appName);
        g_variant_get_child(parameters, 1, "u", &replaces);
        g_variant_get_child(parameters, 2, "&s", &appIcon);
        g_variant_get_child(parameters, 3, "&s", &summary);
        g_variant_get_child(parameters, 4, "&s", &body);
        self->shown_.push_back({appName, appIcon, summary, body, HintText(hints, "desktop-entry"),
                                HintText(hints, "image-path"), replaces});
        g_variant_unref(hints);
        const guint32 id = replaces ? replaces : static_cast<guint32>(self->shown_.size());
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
    } else if (g_str_equal(method, "CloseNotification")) {
        guint32 id = 0;
        g_variant_get(parameters, "(u)", &id);
        self->closed_.push_back(id);
        g_dbus_method_invocation_return_value(invocation, nullptr);
    } else if (g_str_equal(method, "GetCapabilities")) {
        const char* capabilities[] = {"body", nullptr};
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", capabilities));
    } else {
        g_dbus_method_invocation_return_value(invocation,
                                              g_variant_new("(ssss)", "test-notifications", "vantelo", "1", "1.2"));
    }
}

}  // namespace vantelo::test
