#include "window/page_tab_exit.h"

#include <gtk/gtk.h>

#include <vector>

#include "base/wrap_around.h"
#include "web/browser_view.h"
#include "window/main_window.h"
#include "window/tab_order.h"

namespace vantelo {
namespace {

// The engine gives the focus back by asking the top-level window to move it
// on (GtkWidget::focus). Only a focus inside a page is ours to move here; the
// window's own keys move it between its controls.
gboolean OnFocusMovedOn(GtkWidget* window, GtkDirectionType direction, gpointer data) {
    if (direction != GTK_DIR_TAB_FORWARD && direction != GTK_DIR_TAB_BACKWARD) return FALSE;
    auto& mainWindow = *static_cast<MainWindow*>(data);
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
    const std::vector<std::size_t> order = TabOrder(mainWindow.description().controls);
    for (std::size_t at = 0; at < order.size(); ++at) {
        Control* control = mainWindow.controls()[order[at]].get();
        if (!control || !control->browser || !focus || !gtk_widget_is_ancestor(focus, control->widget)) continue;
        const std::size_t next = StepAround(at, order.size(), direction == GTK_DIR_TAB_BACKWARD);
        gtk_widget_grab_focus(mainWindow.controls()[order[next]]->widget);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

bool IsTabBackFromPage(MainWindow& mainWindow) {
    for (auto& control : mainWindow.controls())
        if (control && control->browser && control->browser->TakeBackTab()) return true;
    return false;
}

void ConnectPageTabExit(MainWindow& mainWindow) {
    g_signal_connect(mainWindow.window(), "focus", G_CALLBACK(OnFocusMovedOn), &mainWindow);
}

}  // namespace vantelo
