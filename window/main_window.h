#pragma once
// MainWindow itself: a fixed-size top-level window with a title bar, a close
// button and the window menu's Move and Close, centred on the primary monitor,
// whose outer size (frame included) is the stored one, grown only where a
// frame would leave the controls less room than they need. Its geometry lives
// in window_placement.h.
#include <gtk/gtk.h>

#include <span>

#include "window/window_records.h"

namespace vantelo {

// The window, hidden, realized, placed and sized; nullptr if it cannot be made.
GtkWidget* BuildMainWindow(const WindowRecord& record);
GtkWidget* MainWindowClientArea(GtkWidget* window);
// Shows the window (first map) and keeps its outer size right from then on;
// its client area holds at least what `controls` need.
void ShowMainWindow(GtkWidget* window, std::span<const ControlRecord> controls);

}  // namespace vantelo
