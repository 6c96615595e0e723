#include "platform/monitor.h"

namespace vantelo {

GdkMonitor* PrimaryMonitor(GdkDisplay* display) {
    if (!display) return nullptr;
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    return monitor ? monitor : gdk_display_get_monitor(display, 0);
}

GdkMonitor* MonitorShowing(GtkWidget* widget) {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = nullptr;
    if (widget && gtk_widget_get_window(widget))
        monitor = gdk_display_get_monitor_at_window(display, gtk_widget_get_window(widget));
    return monitor ? monitor : PrimaryMonitor(display);
}

}  // namespace vantelo
