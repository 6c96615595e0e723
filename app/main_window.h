#pragma once
// MainWindow itself: a fixed-size top-level window with a title bar, a close
// button and the window menu's Move and Close, centred on the primary monitor,
// whose outer size (frame included) is the stored one, grown only where a
// frame would leave the controls less room than they need. Its geometry lives
// in window_placement.h.
#include <gtk/gtk.h>

#include "app/window_description.h"
#include "app/window_geometry.h"

namespace vantelo {

// The window, hidden, realized, placed and sized; nullptr if it cannot be made.
GtkWidget* BuildMainWindow(const WindowRecord& record);
GtkWidget* MainWindowClientArea(GtkWidget* window);
// Shows the window (first map) and keeps its outer size right from then on.
void ShowMainWindow(GtkWidget* window);
// A page of `child` (the BrowserBox) takes the whole window in full screen, or,
// with nullptr, gives it back to the layout as it was.
void SetPageFullScreen(GtkWidget* window, GtkWidget* child);

}  // namespace vantelo
