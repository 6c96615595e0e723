#include "window/page_full_screen.h"

#include "window/client_area.h"
#include "window/live_window.h"
#include "window/window_placement.h"

namespace vantelo {

void SetPageFullScreen(GtkWidget* window, GtkWidget* child) {
    LiveWindow* live = CurrentWindow();
    if (!live || live->window != window) return;
    if (child) PageFullScreenChanged(window, true);  // before the window manager is asked
    for (auto& control : live->controls)
        if (control && control->widget != child)
            gtk_widget_set_visible(control->widget, child == nullptr && control->record->visible);
    SetClientAreaFillChild(live->clientArea, child);
    if (!child) PageFullScreenChanged(window, false);
}

}  // namespace vantelo
