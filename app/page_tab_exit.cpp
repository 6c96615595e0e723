#include "app/page_tab_exit.h"

#include <gtk/gtk.h>

#include <vector>

#include "app/shell.h"
#include "app/tab_order.h"

namespace vantelo {
namespace {

// The engine gives the focus back by asking the top-level window to move it
// on (GtkWidget::focus). Only a focus inside a page is ours to move here; the
// window's own keys move it between its controls.
gboolean OnFocusMovedOn(GtkWidget* window, GtkDirectionType direction, gpointer data) {
    if (direction != GTK_DIR_TAB_FORWARD && direction != GTK_DIR_TAB_BACKWARD) return FALSE;
    auto& live = *static_cast<LiveWindow*>(data);
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
    const std::vector<std::size_t> order = TabOrder(live.description->controls);
    for (std::size_t at = 0; at < order.size(); ++at) {
        Control* control = live.controls[order[at]].get();
        if (!control || !control->browser || !focus || !gtk_widget_is_ancestor(focus, control->widget)) continue;
        const std::size_t next = direction == GTK_DIR_TAB_BACKWARD ? (at + order.size() - 1) % order.size()
                                                                   : (at + 1) % order.size();
        gtk_widget_grab_focus(live.controls[order[next]]->widget);
        return TRUE;
    }
    return FALSE;
}

struct TabForPage {
    guint32 time = 0;
    GtkWidget* view = nullptr;  // weak: cleared when it goes
};

TabForPage& LastTabForPage() {
    static TabForPage tab;
    return tab;
}

void Forget(gpointer, GObject*) { LastTabForPage() = {}; }

}  // namespace

void NoteTabForPage(GtkWidget* view) {
    TabForPage& tab = LastTabForPage();
    if (tab.view) g_object_weak_unref(G_OBJECT(tab.view), Forget, nullptr);
    tab.time = gtk_get_current_event_time();
    tab.view = view;
    g_object_weak_ref(G_OBJECT(view), Forget, nullptr);
}

bool IsTabBackFromPage() {
    TabForPage& tab = LastTabForPage();
    GdkEvent* event = gtk_get_current_event();
    const bool back = event && tab.view && tab.time != GDK_CURRENT_TIME && gdk_event_get_time(event) == tab.time;
    if (back) {
        // The view marked itself to let the key through once: it sees it, and
        // lets it go, so that the next key of the page is the page's again.
        GtkWidget* view = tab.view;
        g_object_weak_unref(G_OBJECT(view), Forget, nullptr);
        tab = {};
        gtk_widget_event(view, event);
    }
    if (event) gdk_event_free(event);
    return back;
}

void ConnectPageTabExit(LiveWindow& live) {
    g_signal_connect(live.window, "focus", G_CALLBACK(OnFocusMovedOn), &live);
}

}  // namespace vantelo
