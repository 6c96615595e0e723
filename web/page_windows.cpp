#include "web/page_windows.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "app/gobject_ref.h"
#include "app/window_frame.h"
#include "web/page_dialogs.h"
#include "web/page_recovery.h"

namespace vantelo {
namespace {

constexpr int kLauncherWidth = 752, kLauncherHeight = 486;
constexpr int kEnginesSmallest = 100;
constexpr const char* kOpenerKey = "vantelo-opener-window";

std::vector<GtkWidget*>& PageWindows() {
    static std::vector<GtkWidget*> windows;
    return windows;
}

// Views the engine asked for that have no window yet. The engine does not own
// the view it is given, so each is held here until it is shown or closed.
std::vector<GObjectRef<GtkWidget>>& WaitingViews() {
    static std::vector<GObjectRef<GtkWidget>> views;
    return views;
}

bool StopWaiting(GtkWidget* view) {
    auto& views = WaitingViews();
    const auto at = std::find_if(views.begin(), views.end(), [view](const auto& v) { return v.get() == view; });
    if (at == views.end()) return false;
    views.erase(at);  // the last reference, unless a window took one
    return true;
}

void OnWindowDestroyed(GtkWidget* window, gpointer) {
    auto& windows = PageWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
}

void OnTitleChanged(WebKitWebView* view, GParamSpec*, gpointer window) {
    const char* title = webkit_web_view_get_title(view);
    gtk_window_set_title(GTK_WINDOW(window), title && *title ? title : "");
}

// The work area of the monitor that shows `opener` (the first monitor without one).
GdkRectangle WorkAreaOf(GtkWidget* opener) {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = nullptr;
    if (opener && gtk_widget_get_window(opener))
        monitor = gdk_display_get_monitor_at_window(display, gtk_widget_get_window(opener));
    if (!monitor) monitor = gdk_display_get_primary_monitor(display);
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    GdkRectangle area{0, 0, kLauncherWidth, kLauncherHeight};
    if (monitor) gdk_monitor_get_workarea(monitor, &area);
    return area;
}

void OnReadyToShow(WebKitWebView* view, gpointer) {
    auto* openerRef = static_cast<GWeakRef*>(g_object_get_data(G_OBJECT(view), kOpenerKey));
    auto opener = GObjectRef<GtkWidget>::Adopt(openerRef ? static_cast<GtkWidget*>(g_weak_ref_get(openerRef)) : nullptr);
    GdkRectangle asked{};
    webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &asked);
    const GdkRectangle area = WorkAreaOf(opener.get());
    const GdkRectangle size = PageWindowSize(asked.width, asked.height, area);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_gravity(GTK_WINDOW(window), GDK_GRAVITY_NORTH_WEST);
    gtk_window_set_default_size(GTK_WINDOW(window), size.width, size.height);
    // Centred with the frame the window manager will put around it.
    gtk_widget_realize(window);
    const std::unique_ptr<WindowFrame> backend = NewWindowFrame(GTK_WINDOW(window));
    backend->Request(GTK_WINDOW(window));
    const FrameExtents frame = backend->Await(GTK_WINDOW(window));
    const int device = std::max(1, backend->DeviceScale(GTK_WINDOW(window)));  // the frame is in device pixels
    if (backend->CanPlace())
        gtk_window_move(GTK_WINDOW(window),
                        area.x + (area.width - size.width - (frame.left + frame.right) / device) / 2,
                        area.y + (area.height - size.height - (frame.top + frame.bottom) / device) / 2);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    StopWaiting(GTK_WIDGET(view));
    g_signal_connect(view, "notify::title", G_CALLBACK(OnTitleChanged), window);
    g_signal_connect(window, "destroy", G_CALLBACK(OnWindowDestroyed), nullptr);
    PageWindows().push_back(window);
    OnTitleChanged(view, nullptr, window);
    gtk_widget_show_all(window);
}

void OnClose(WebKitWebView* view, gpointer) {
    if (StopWaiting(GTK_WIDGET(view))) return;  // closed before it was shown: freed with it
    GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
    if (GTK_IS_WINDOW(window)) gtk_widget_destroy(window);
    else gtk_widget_destroy(GTK_WIDGET(view));
}

GtkWidget* OnCreate(WebKitWebView* opener, WebKitNavigationAction*, gpointer) {
    GtkWidget* view = webkit_web_view_new_with_related_view(opener);
    WaitingViews().push_back(GObjectRef<GtkWidget>::Retain(view));
    webkit_web_view_set_settings(WEBKIT_WEB_VIEW(view), webkit_web_view_get_settings(opener));
    // The window that opened it, which may be gone by the time the page shows.
    auto* openerRef = g_new0(GWeakRef, 1);
    g_weak_ref_init(openerRef, gtk_widget_get_toplevel(GTK_WIDGET(opener)));
    g_object_set_data_full(G_OBJECT(view), kOpenerKey, openerRef, [](gpointer ref) {
        g_weak_ref_clear(static_cast<GWeakRef*>(ref));
        g_free(ref);
    });
    AllowNewWindows(WEBKIT_WEB_VIEW(view));
    GiveDialogsTheKeys(WEBKIT_WEB_VIEW(view));
    RecoverFailedPages(WEBKIT_WEB_VIEW(view));
    g_signal_connect(view, "ready-to-show", G_CALLBACK(OnReadyToShow), nullptr);
    g_signal_connect(view, "close", G_CALLBACK(OnClose), nullptr);
    return view;
}

}  // namespace

GdkRectangle PageWindowSize(int askedWidth, int askedHeight, const GdkRectangle& workArea) {
    // A page that asked no size gets the engine's smallest window, 100 × 100.
    if (askedWidth <= kEnginesSmallest) askedWidth = 0;
    if (askedHeight <= kEnginesSmallest) askedHeight = 0;
    const int roomW = std::max(1, workArea.width), roomH = std::max(1, workArea.height);
    const auto fallback = [](int room, int launcher) { return std::min(room, std::max(room * 4 / 5, launcher)); };
    GdkRectangle size{0, 0, 0, 0};
    size.width = askedWidth > 0 ? std::min(askedWidth, roomW) : fallback(roomW, kLauncherWidth);
    size.height = askedHeight > 0 ? std::min(askedHeight, roomH) : fallback(roomH, kLauncherHeight);
    return size;
}

void AllowNewWindows(WebKitWebView* view) { g_signal_connect(view, "create", G_CALLBACK(OnCreate), nullptr); }

int OpenPageWindowCount() { return static_cast<int>(PageWindows().size()); }

int WaitingPageViewCount() { return static_cast<int>(WaitingViews().size()); }

void CloseAllPageWindows() {
    const std::vector<GtkWidget*> windows = PageWindows();
    for (GtkWidget* window : windows) gtk_widget_destroy(window);
    auto waiting = std::move(WaitingViews());
    WaitingViews().clear();
    for (auto& view : waiting) gtk_widget_destroy(view.get());
}

}  // namespace vantelo
