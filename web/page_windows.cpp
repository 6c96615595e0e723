#include "web/page_windows.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "base/fetch_in_progress.h"
#include "base/gobject_ref.h"
#include "base/web_scheme.h"
#include "platform/monitor.h"
#include "platform/window_frame.h"

namespace vantelo {
namespace {

constexpr int kEnginesSmallest = 100;
constexpr const char* kOpenerKey = "vantelo-opener-window";

// What every view of one family of windows is made with.
struct NewWindows {
    ViewWiring wire;
    Size atLeast;
};

// Connects `handler` to `signal` of `view` with its own copy of `windows`,
// freed with the connection.
void ConnectWith(WebKitWebView* view, const char* signal, GCallback handler, const NewWindows& windows) {
    g_signal_connect_data(
        view, signal, handler, new NewWindows(windows),
        [](gpointer data, GClosure*) { delete static_cast<NewWindows*>(data); }, GConnectFlags{});
}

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

// The work area of the monitor that shows `opener` (the primary one without one).
GdkRectangle WorkAreaOf(GtkWidget* opener, Size atLeast) {
    GdkRectangle area{0, 0, atLeast.width, atLeast.height};
    if (GdkMonitor* monitor = MonitorShowing(opener)) gdk_monitor_get_workarea(monitor, &area);
    return area;
}

bool IsWaiting(GtkWidget* view) {
    const auto& views = WaitingViews();
    return std::any_of(views.begin(), views.end(), [view](const auto& v) { return v.get() == view; });
}

void ShowPageWindow(WebKitWebView* view, const NewWindows* windows) {
    auto* openerRef = static_cast<GWeakRef*>(g_object_get_data(G_OBJECT(view), kOpenerKey));
    auto opener =
        GObjectRef<GtkWidget>::Adopt(openerRef ? static_cast<GtkWidget*>(g_weak_ref_get(openerRef)) : nullptr);
    GdkRectangle asked{};
    webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &asked);
    const GdkRectangle area = WorkAreaOf(opener.get(), windows->atLeast);
    const GdkRectangle size = PageWindowSize(asked.width, asked.height, area, windows->atLeast);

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
                        area.x + CentredOrigin(area.width, size.width + (frame.left + frame.right) / device),
                        area.y + CentredOrigin(area.height, size.height + (frame.top + frame.bottom) / device));
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    StopWaiting(GTK_WIDGET(view));
    g_signal_connect(view, "notify::title", G_CALLBACK(OnTitleChanged), window);
    g_signal_connect(window, "destroy", G_CALLBACK(OnWindowDestroyed), nullptr);
    PageWindows().push_back(window);
    OnTitleChanged(view, nullptr, window);
    gtk_widget_show_all(window);
}

// A window asked for while the launcher waits for a fetch shows once it has ended.
void OnReadyToShow(WebKitWebView* view, gpointer data) {
    auto kept = std::make_shared<GObjectRef<WebKitWebView>>(GObjectRef<WebKitWebView>::Retain(view));
    WhenNoFetch([kept, windows = *static_cast<const NewWindows*>(data)] {
        if (IsWaiting(GTK_WIDGET(kept->get()))) ShowPageWindow(kept->get(), &windows);  // not closed meanwhile
    });
}

void OnClose(WebKitWebView* view, gpointer) {
    if (StopWaiting(GTK_WIDGET(view))) return;  // closed before it was shown: freed with it
    GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
    if (GTK_IS_WINDOW(window)) gtk_widget_destroy(window);
    else gtk_widget_destroy(GTK_WIDGET(view));
}

constexpr const char* kNewWindowsKey = "vantelo-new-windows";

// A view for a window `opener` opens, waiting to be shown.
GtkWidget* NewPageView(WebKitWebView* opener, const NewWindows* windows) {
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
    windows->wire(WEBKIT_WEB_VIEW(view), windows->atLeast);
    ConnectWith(WEBKIT_WEB_VIEW(view), "ready-to-show", G_CALLBACK(OnReadyToShow), *windows);
    g_signal_connect(view, "close", G_CALLBACK(OnClose), nullptr);
    return view;
}

// A page may open a few windows a second, each for a gesture of the user's:
// one click that calls window.open a hundred times gets the first few.
constexpr int kMostWindowsASecond = 3;

bool WindowAllowedNow() {
    static std::deque<gint64> opened;  // when the last windows were opened, in microseconds
    const gint64 now = g_get_monotonic_time();
    while (!opened.empty() && now - opened.front() >= G_USEC_PER_SEC) opened.pop_front();
    if (static_cast<int>(opened.size()) >= kMostWindowsASecond) return false;
    opened.push_back(now);
    return true;
}

GtkWidget* OnCreate(WebKitWebView* opener, WebKitNavigationAction* action, gpointer data) {
    // Refused: the page's window.open gets no window.
    if (!webkit_navigation_action_is_user_gesture(action) || !WindowAllowedNow()) return nullptr;
    return NewPageView(opener, static_cast<const NewWindows*>(data));
}

// The context menu's own new-window items make the engine ask twice for the
// new view to be shown (ready-to-show comes again once it is up, seen on
// WebKitGTK 2.50; no upstream report found), where a link with a target asks
// once. Ours open the address the menu was made for as a middle click does:
// one window, shown once.
const char* AddressFor(WebKitContextMenuAction action, WebKitHitTestResult* hit) {
    switch (action) {
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW: return webkit_hit_test_result_get_link_uri(hit);
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW: return webkit_hit_test_result_get_image_uri(hit);
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW: return webkit_hit_test_result_get_media_uri(hit);
        default: return nullptr;  // the frame's item too: the hit test has no frame address
    }
}

void OnOpenFromMenu(GSimpleAction*, GVariant* uri, gpointer opener) {
    OpenInNewWindow(WEBKIT_WEB_VIEW(opener), g_variant_get_string(uri, nullptr));
}

gboolean OnContextMenu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit, gpointer) {
    for (guint i = 0; i < webkit_context_menu_get_n_items(menu); ++i) {
        WebKitContextMenuItem* stock = webkit_context_menu_get_item_at_position(menu, i);
        const char* uri = AddressFor(webkit_context_menu_item_get_stock_action(stock), hit);
        if (!uri || !*uri) continue;
        // The engine's label, in the desktop's language.
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        GtkAction* engines = webkit_context_menu_item_get_action(stock);
        const char* label = engines ? gtk_action_get_label(engines) : nullptr;
        G_GNUC_END_IGNORE_DEPRECATIONS
        if (!label) continue;
        auto action =
            GObjectRef<GSimpleAction>::Adopt(g_simple_action_new("open-in-new-window", G_VARIANT_TYPE_STRING));
        g_signal_connect_object(action.get(), "activate", G_CALLBACK(OnOpenFromMenu), view, GConnectFlags{});
        WebKitContextMenuItem* ours =
            webkit_context_menu_item_new_from_gaction(G_ACTION(action.get()), label, g_variant_new_string(uri));
        webkit_context_menu_insert(menu, ours, static_cast<gint>(i));
        webkit_context_menu_remove(menu, stock);
    }
    return FALSE;  // the menu shows
}

}  // namespace

GdkRectangle PageWindowSize(int askedWidth, int askedHeight, const GdkRectangle& workArea, Size atLeast) {
    // A page that asked no size gets the engine's smallest window, 100 × 100.
    if (askedWidth <= kEnginesSmallest) askedWidth = 0;
    if (askedHeight <= kEnginesSmallest) askedHeight = 0;
    const int roomW = std::max(1, workArea.width), roomH = std::max(1, workArea.height);
    const auto fallback = [](int room, int least) { return std::min(room, std::max(room * 4 / 5, least)); };
    GdkRectangle size{0, 0, 0, 0};
    size.width = askedWidth > 0 ? std::min(askedWidth, roomW) : fallback(roomW, atLeast.width);
    size.height = askedHeight > 0 ? std::min(askedHeight, roomH) : fallback(roomH, atLeast.height);
    return size;
}

void AllowNewWindows(WebKitWebView* view, ViewWiring wire, Size atLeast) {
    ConnectWith(view, "create", G_CALLBACK(OnCreate), NewWindows{wire, atLeast});
    g_signal_connect(view, "context-menu", G_CALLBACK(OnContextMenu), nullptr);
    g_object_set_data_full(G_OBJECT(view), kNewWindowsKey, new NewWindows{wire, atLeast},
                           [](gpointer data) { delete static_cast<NewWindows*>(data); });
}

void OpenInNewWindow(WebKitWebView* opener, const std::string& uri) {
    const auto* windows = static_cast<const NewWindows*>(g_object_get_data(G_OBJECT(opener), kNewWindowsKey));
    // As the box itself: only web addresses. A script or a local file has no
    // window of its own to go to.
    if (!windows || !IsWebScheme(SchemeOf(uri))) return;
    GtkWidget* view = NewPageView(opener, windows);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri.c_str());
    OnReadyToShow(WEBKIT_WEB_VIEW(view), const_cast<NewWindows*>(windows));
}

void CloseAllPageWindows() {
    const std::vector<GtkWidget*> windows = PageWindows();
    for (GtkWidget* window : windows) gtk_widget_destroy(window);
    auto waiting = std::move(WaitingViews());
    WaitingViews().clear();
    for (auto& view : waiting) gtk_widget_destroy(view.get());
}

}  // namespace vantelo
