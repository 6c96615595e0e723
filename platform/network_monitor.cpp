#include "platform/network_monitor.h"

#include <gio/gio.h>

namespace vantelo {
namespace {

void OnNetworkChanged(GNetworkMonitor*, gboolean available, gpointer data) {
    if (available) (*static_cast<std::function<void()>*>(data))();
}

// The handler's id on the monitor, or 0 where there is no monitor.
gulong Connect(GNetworkMonitor* monitor, std::function<void()> available) {
    if (!monitor || !available) return 0;
    return g_signal_connect_data(
        monitor, "network-changed", G_CALLBACK(OnNetworkChanged), new std::function<void()>(std::move(available)),
        [](gpointer f, GClosure*) { delete static_cast<std::function<void()>*>(f); }, GConnectFlags{});
}

}  // namespace

void WhenNetworkAvailable(std::function<void()> available) {
    Connect(g_network_monitor_get_default(), std::move(available));  // the process's monitor; not ours to free
}

void WhenNetworkAvailable(GObject* owner, std::function<void()> available) {
    GNetworkMonitor* monitor = g_network_monitor_get_default();
    const gulong id = owner ? Connect(monitor, std::move(available)) : 0;
    if (id == 0) return;
    struct Connection {
        GNetworkMonitor* monitor;
        gulong id;
    };
    g_object_weak_ref(
        owner,
        [](gpointer data, GObject*) {
            auto* connection = static_cast<Connection*>(data);
            g_signal_handler_disconnect(connection->monitor, connection->id);
            delete connection;
        },
        new Connection{monitor, id});
}

}  // namespace vantelo
