#include "window/main_window.h"

#include "window/client_area.h"
#include "window/program_icon.h"
#include "window/window_placement.h"

namespace vantelo {
namespace {

constexpr const char* kClientAreaKey = "vantelo-client-area";

// Title, border and the window menu; the minimise and maximise buttons only
// where the record asks for them. What the window may do (move, close) and
// its fixed size are the placement's.
void ApplyDecorations(GtkWidget* window, const WindowRecord& r) {
    int decorations = GDK_DECOR_BORDER | GDK_DECOR_TITLE;
    if (r.controlBox) decorations |= GDK_DECOR_MENU;
    if (r.minButton) decorations |= GDK_DECOR_MINIMIZE;
    if (r.maxButton) decorations |= GDK_DECOR_MAXIMIZE;
    gdk_window_set_decorations(gtk_widget_get_window(window), static_cast<GdkWMDecoration>(decorations));
}

}  // namespace

GtkWidget* BuildMainWindow(const WindowRecord& record) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (!window) return nullptr;
    gtk_window_set_title(GTK_WINDOW(window), record.title);
    gtk_window_set_gravity(GTK_WINDOW(window), GDK_GRAVITY_NORTH_WEST);
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), !record.showInTaskbar);
    gtk_window_set_keep_above(GTK_WINDOW(window), record.topMost);
    gtk_widget_set_sensitive(window, !record.disabled);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_icon_list(GTK_WINDOW(window), ProgramIcons());

    GtkWidget* area = NewClientArea(record.width, record.height);
    g_object_set_data(G_OBJECT(window), kClientAreaKey, area);
    gtk_container_add(GTK_CONTAINER(window), area);
    gtk_widget_show(area);
    PreparePlacement(window, record);

    gtk_widget_realize(window);
    if (!gtk_widget_get_window(window)) {
        gtk_widget_destroy(window);
        return nullptr;
    }
    ApplyDecorations(window, record);
    StartPlacement(window);
    return window;
}

GtkWidget* MainWindowClientArea(GtkWidget* window) {
    return static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(window), kClientAreaKey));
}

void ShowMainWindow(GtkWidget* window, std::span<const ControlRecord> controls) {
    PlaceForShow(window, controls);
    gtk_widget_show(window);
}

}  // namespace vantelo
