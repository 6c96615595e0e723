/* The floor under "window shown": a bare GTK 3 window of the launcher's size,
 * with no engine, that maps and then closes. What it costs from exec to the
 * map is the dynamic linking of GTK, the toolkit's start-up (display, theme)
 * and the window manager's answer, which every program on the toolkit pays. */
#include <gtk/gtk.h>

static gboolean on_map(GtkWidget* window, GdkEvent* event, gpointer data) {
    (void)event;
    (void)data;
    gtk_widget_destroy(window);
    return FALSE;
}

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "bare window");
    gtk_window_set_default_size(GTK_WINDOW(window), 752, 486);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    g_signal_connect(window, "map-event", G_CALLBACK(on_map), NULL);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
