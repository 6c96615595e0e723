#include "platform/network_monitor.h"

#include <gio/gio.h>

namespace vantelo {
namespace {

void OnNetworkChanged(GNetworkMonitor*, gboolean available, gpointer data) {
    if (available) (*static_cast<std::function<void()>*>(data))();
}

}  // namespace

void WhenNetworkAvailable(std::function<void()> available) {
    GNetworkMonitor* monitor = g_network_monitor_get_default();  // the process's; not ours to free
    if (!monitor || !available) return;
    g_signal_connect_data(
        monitor, "network-changed", G_CALLBACK(OnNetworkChanged), new std::function<void()>(std::move(available)),
        [](gpointer f, GClosure*) { delete static_cast<std::function<void()>*>(f); }, GConnectFlags{});
}

}  // namespace vantelo
