#pragma once
// Which monitor a window belongs on: the desktop's primary one, or, for a
// window opened from another, the one that shows its opener.
#include <gtk/gtk.h>

namespace vantelo {

// The primary monitor, else the first; nullptr on a display with none.
GdkMonitor* PrimaryMonitor(GdkDisplay* display);
// The monitor that shows `widget`'s window, else the primary one.
GdkMonitor* MonitorShowing(GtkWidget* widget);

}  // namespace vantelo
