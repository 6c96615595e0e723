#include "platform/desktop_notification.h"

#include <gio/gio.h>

#include "base/gobject_ref.h"
#include "platform/desktop_identity.h"

namespace vantelo {
namespace {

// Whether the desktop names a session bus. Asked for one it cannot find, GLib
// would start one of its own through dbus-launch.
bool SessionBusNamed() {
    if (g_getenv("DBUS_SESSION_BUS_ADDRESS")) return true;
    GCharsRef socket(g_build_filename(g_get_user_runtime_dir(), "bus", nullptr));
    return g_file_test(socket.get(), G_FILE_TEST_EXISTS);
}

bool BusAnswersYes(GDBusConnection* bus, const char* method, const char* name) {
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", method, g_variant_new("(s)", name),
                                                  G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr,
                                                  nullptr);
    if (!reply) return false;
    gboolean yes = FALSE;
    g_variant_get(reply, "(b)", &yes);
    g_variant_unref(reply);
    return yes;
}

bool Activatable(GDBusConnection* bus, const char* name) {
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "ListActivatableNames", nullptr,
                                                  G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr,
                                                  nullptr);
    if (!reply) return false;
    GVariant* names = g_variant_get_child_value(reply, 0);
    gsize count = 0;
    const gchar** list = g_variant_get_strv(names, &count);
    bool found = false;
    for (gsize i = 0; i < count && !found; ++i) found = g_str_equal(list[i], name);
    g_free(list);
    g_variant_unref(names);
    g_variant_unref(reply);
    return found;
}

// Whether something on the bus shows notifications: GNOME's shell
// (org.gtk.Notifications) or any other desktop's server. GLib's fallback for
// the second warns when nobody answers; a desktop without one gets none.
bool SomeoneShowsNotifications(GDBusConnection* bus) {
    return BusAnswersYes(bus, "NameHasOwner", "org.gtk.Notifications") ||
           BusAnswersYes(bus, "NameHasOwner", "org.freedesktop.Notifications") ||
           Activatable(bus, "org.freedesktop.Notifications");
}

// Notifications go out as an application's, and the desktop finds the
// launcher's name and icon by its id. Made on the first notification, not at
// start-up, and kept for the process. Non-unique: it owns no name on the bus,
// so a second launcher starts on its own instead of handing over to this one.
GApplication*& Application() {
    static GApplication* application = nullptr;
    return application;
}

GApplication* NotifyingApplication() {
    GApplication*& application = Application();
    if (application) return application;
    if (!SessionBusNamed()) return nullptr;  // asked again next time: a bus may come
    application = g_application_new(kDesktopEntryId, G_APPLICATION_NON_UNIQUE);
    // A click on a notification activates the application; the launcher's
    // window is already there, so it does nothing (and GLib does not warn).
    g_signal_connect(application, "activate", G_CALLBACK(+[](GApplication*, gpointer) {}), nullptr);
    g_application_register(application, nullptr, nullptr);
    return application;
}

}  // namespace

void ShowDesktopNotification(const std::string& id, const std::string& title, const std::string& body) {
    GApplication* application = NotifyingApplication();
    GDBusConnection* bus = application ? g_application_get_dbus_connection(application) : nullptr;
    if (!bus || !SomeoneShowsNotifications(bus)) return;
    auto notification = GObjectRef<GNotification>::Adopt(g_notification_new(title.c_str()));
    if (!body.empty()) g_notification_set_body(notification.get(), body.c_str());
    auto icon = GObjectRef<GIcon>::Adopt(g_themed_icon_new(kDesktopEntryId));
    g_notification_set_icon(notification.get(), icon.get());
    g_application_send_notification(application, id.c_str(), notification.get());
}

void WithdrawDesktopNotification(const std::string& id) {
    GApplication* application = Application();  // none made yet: nothing shown to take away
    if (application && g_application_get_dbus_connection(application))
        g_application_withdraw_notification(application, id.c_str());
}

}  // namespace vantelo
