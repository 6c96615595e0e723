#pragma once
// A page in full screen: the control that shows it (the BrowserBox) takes the
// whole of MainWindow, the other controls step aside, and the window's
// placement lets the window manager make it as large as the screen; leaving
// full screen gives the layout back as it was.
#include <gtk/gtk.h>

namespace vantelo {

// `child` (a control's widget in MainWindow) takes the whole window, or, with
// nullptr, gives it back.
void SetPageFullScreen(GtkWidget* window, GtkWidget* child);

}  // namespace vantelo
