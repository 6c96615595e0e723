#include "window/window_placement.h"

#include <memory>

#include "platform/monitor.h"
#include "platform/window_frame.h"
#include "window/client_area.h"

namespace vantelo {
namespace {

constexpr const char* kPlacementKey = "vantelo-placement";
// How long after the first show a new frame is taken as the window manager
// still framing the window: it is centred again for its real size whatever
// its position meanwhile (some put it at 0, 0 for a moment).
constexpr gint64 kFramingMicroseconds = 2'000'000;
// How long after leaving full screen or a maximise the window's rectangle is
// watched and put back should the window manager still move it.
constexpr gint64 kSettleMicroseconds = 1'000'000;
// How long after a new frame is announced it is looked at: some window managers
// (fluxbox, xfwm4, icewm) take the frame off for full screen a moment before
// they say the window is in full screen, longer on a busy machine.
constexpr guint kFrameSettleMilliseconds = 250;

struct Placement {
    ~Placement() {
        if (frameCheck) g_source_remove(frameCheck);
    }
    GtkWidget* window = nullptr;
    const WindowRecord* record = nullptr;
    std::unique_ptr<WindowFrame> frame;
    double scale = 1.0;
    Size needed;
    WindowGeometry placed;   // as last applied
    bool shown = false;
    gint64 shownAt = 0;
    int normalX = 0, normalY = 0;  // where the frame's corner last stood in the normal state
    bool pageFullScreen = false;   // a page holds full screen
    bool lifted = false;           // size constraints lifted for it
    gint64 settleUntil = 0;        // while set, the rectangle is held at `placed`
    guint frameCheck = 0;          // a new frame to be looked at
    gint64 frameSeenAt = 0;        // when it was announced
};

Placement* PlacementOf(GtkWidget* window) {
    return static_cast<Placement*>(g_object_get_data(G_OBJECT(window), kPlacementKey));
}

GtkWidget* ClientAreaOf(GtkWidget* window) { return gtk_bin_get_child(GTK_BIN(window)); }

GdkWMFunction AllowedFunctions(const WindowRecord& r) {
    int functions = 0;
    if (r.movable) functions |= GDK_FUNC_MOVE;
    if (r.controlBox) functions |= GDK_FUNC_CLOSE;
    if (r.minButton) functions |= GDK_FUNC_MINIMIZE;
    if (r.maxButton) functions |= GDK_FUNC_MAXIMIZE;
    return static_cast<GdkWMFunction>(functions);
}

// The primary monitor in device pixels.
Rect MonitorOf(GtkWidget* window, int deviceScale) {
    GdkMonitor* monitor = PrimaryMonitor(gtk_widget_get_display(window));
    if (!monitor) return Rect{0, 0, 0, 0};
    GdkRectangle r;
    gdk_monitor_get_geometry(monitor, &r);
    return Rect{r.x * deviceScale, r.y * deviceScale, r.width * deviceScale, r.height * deviceScale};
}

// The font resolution the toolkit draws text at: the desktop's Xft.dpi
// (gtk-xft-dpi) times GDK_DPI_SCALE, already divided by GDK_SCALE.
double FontDpi(GtkWidget* window) {
    GdkScreen* screen = gtk_widget_get_screen(window);
    gtk_settings_get_for_screen(screen);  // the settings put their resolution on the screen
    return gdk_screen_get_resolution(screen);
}

WindowGeometry Compute(GtkWidget* window, const Placement& p, const FrameExtents& frame) {
    const int d = p.frame->DeviceScale(GTK_WINDOW(window));
    GeometryRequest q;
    q.monitor = MonitorOf(window, d);
    q.frame = frame;
    q.outer = Size{p.record->width, p.record->height};
    q.needed = p.needed;
    q.scale = p.scale;
    q.deviceScale = d;
    q.centred = p.record->centred;
    q.left = p.record->left;
    q.top = p.record->top;
    if (q.monitor.width == 0) q.centred = false;
    return ComputeWindowGeometry(q);
}

void Apply(GtkWidget* window, Placement& p, const WindowGeometry& g, bool move) {
    SetClientAreaSize(ClientAreaOf(window), g.clientSize.width, g.clientSize.height);
    if (move && p.frame->CanPlace()) {
        gtk_window_move(GTK_WINDOW(window), g.x, g.y);
        p.frame->Placed(GTK_WINDOW(window), g.outer.x, g.outer.y);
        p.normalX = g.x;
        p.normalY = g.y;
    }
    p.placed = g;
}

bool InNormalState(GtkWidget* window) {
    GdkWindow* gdk = gtk_widget_get_window(window);
    return gdk && !(gdk_window_get_state(gdk) & (GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_MAXIMIZED));
}

void SetSizeFixed(GtkWidget* window, const Placement& p, bool fixed) {
    GdkWindow* gdk = gtk_widget_get_window(window);
    gtk_window_set_resizable(GTK_WINDOW(window), !fixed);
    gdk_window_set_functions(gdk, fixed ? AllowedFunctions(*p.record) : GDK_FUNC_ALL);
    if (!fixed) {
        // At once, ahead of the full screen request that follows: the toolkit
        // would send its new size hints only at its next layout, and a window
        // manager that sees a fixed size refuses full screen.
        GdkGeometry none{};
        gdk_window_set_geometry_hints(gdk, &none, GDK_HINT_WIN_GRAVITY);
        gdk_display_flush(gtk_widget_get_display(window));
    }
}

// The toolkit sends a fixed-size window's size only when it changes its own
// mind; a window manager that restores another size is answered here.
void HoldSize(GtkWidget* window, const Placement& p) {
    GdkWindow* gdk = gtk_widget_get_window(window);
    if (gdk_window_get_width(gdk) != p.placed.clientSize.width ||
        gdk_window_get_height(gdk) != p.placed.clientSize.height)
        gdk_window_resize(gdk, p.placed.clientSize.width, p.placed.clientSize.height);
}

// Puts the window back where and as large as it was, and holds it there for
// a moment against a window manager that restores its own idea of it.
void PutBack(GtkWidget* window, Placement& p) {
    WindowGeometry g = p.placed;
    g.x = p.normalX;
    g.y = p.normalY;
    const int d = p.frame->DeviceScale(GTK_WINDOW(window));
    g.outer.x = g.x * d;
    g.outer.y = g.y * d;
    Apply(window, p, g, true);
    HoldSize(window, p);
    p.settleUntil = g_get_monotonic_time() + kSettleMicroseconds;
}

void RestoreIfBack(GtkWidget* window, Placement& p) {
    if (!p.lifted || p.pageFullScreen || !InNormalState(window)) return;
    p.lifted = false;
    SetSizeFixed(window, p, true);
    PutBack(window, p);
}

gboolean OnStateChanged(GtkWidget* window, GdkEventWindowState* event, gpointer) {
    Placement* p = PlacementOf(window);
    if (!p) return FALSE;
    const GdkWindowState state = event->new_window_state;
    if ((state & GDK_WINDOW_STATE_MAXIMIZED) && !(state & GDK_WINDOW_STATE_FULLSCREEN) && !p->record->maxButton) {
        // Not maximisable: a window manager that maximises it anyway (a key,
        // a pager) finds it back at its size at once.
        gtk_window_unmaximize(GTK_WINDOW(window));
        PutBack(window, *p);
        return FALSE;
    }
    if ((event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN) && !(state & GDK_WINDOW_STATE_FULLSCREEN) &&
        !p->lifted && !p->pageFullScreen && InNormalState(window)) {
        // Out of a full screen the window manager was asked for by itself (its
        // key, a pager): some (xfwm4, icewm) give the client the size the
        // frame had, or leave it where full screen put it.
        PutBack(window, *p);
        return FALSE;
    }
    RestoreIfBack(window, *p);
    return FALSE;
}

gboolean OnConfigured(GtkWidget* window, GdkEventConfigure* event, gpointer) {
    Placement* p = PlacementOf(window);
    if (!p || !p->shown || !InNormalState(window) || p->lifted) return FALSE;
    int x = 0, y = 0;
    gtk_window_get_position(GTK_WINDOW(window), &x, &y);
    if (p->settleUntil && g_get_monotonic_time() < p->settleUntil) {
        if ((x != p->normalX || y != p->normalY) && p->frame->CanPlace())
            gtk_window_move(GTK_WINDOW(window), p->normalX, p->normalY);
        HoldSize(window, *p);
        return FALSE;
    }
    p->settleUntil = 0;
    // The user may move the window, which keeps its size. A window manager
    // that maximises it anyway moves and resizes it at once, and may tell the
    // new place before the new state: that corner is not where it belongs.
    if (event->width != p->placed.clientSize.width || event->height != p->placed.clientSize.height) return FALSE;
    p->normalX = x;
    p->normalY = y;
    return FALSE;
}

// Whether the frame the window manager announces now is the window's own in
// its normal state, not one for full screen or a maximise.
bool FrameIsTheWindows(GtkWidget* window, const Placement& p) {
    return p.shown && !p.lifted && InNormalState(window) && !p.frame->OutOfNormalState(GTK_WINDOW(window));
}

gboolean ReconsiderFrame(gpointer data) {
    auto& p = *static_cast<Placement*>(data);
    p.frameCheck = 0;
    GtkWidget* window = p.window;
    if (!FrameIsTheWindows(window, p)) return G_SOURCE_REMOVE;
    // A new frame: the same rule. The window is centred again for its new
    // size unless the user has moved it meanwhile.
    const WindowGeometry g = Compute(window, p, p.frame->Current(GTK_WINDOW(window)));
    if (g.clientSize == p.placed.clientSize) return G_SOURCE_REMOVE;
    const bool framing = p.frameSeenAt - p.shownAt < kFramingMicroseconds;
    const bool whereWePutIt = p.normalX == p.placed.x && p.normalY == p.placed.y;
    Apply(window, p, g, framing || whereWePutIt);
    return G_SOURCE_REMOVE;
}

gboolean OnPropertyChanged(GtkWidget* window, GdkEventProperty* event, gpointer) {
    Placement* p = PlacementOf(window);
    if (!p || !p->frame->IsChange(event) || !FrameIsTheWindows(window, *p) || p->frameCheck) return FALSE;
    // Looked at a moment later, once the window manager has also said what
    // the frame is for.
    p->frameSeenAt = g_get_monotonic_time();
    p->frameCheck = g_timeout_add(kFrameSettleMilliseconds, ReconsiderFrame, p);
    return FALSE;
}

}  // namespace

void PreparePlacement(GtkWidget* window, const WindowRecord& record) {
    auto* p = new Placement();
    p->window = window;
    p->record = &record;
    p->frame = NewWindowFrame(GTK_WINDOW(window));
    g_object_set_data_full(G_OBJECT(window), kPlacementKey, p, [](gpointer data) { delete static_cast<Placement*>(data); });
    p->frame->Prepare(GTK_WINDOW(window));
}

void StartPlacement(GtkWidget* window) {
    Placement* p = PlacementOf(window);
    p->scale = DescriptionScale(FontDpi(window));
    SetClientAreaScale(ClientAreaOf(window), p->scale);
    SetSizeFixed(window, *p, true);
    p->frame->Request(GTK_WINDOW(window));  // answered while the controls are built and the captions fetched
    Apply(window, *p, Compute(window, *p, FrameExtents{}), true);
    gtk_widget_add_events(window, GDK_PROPERTY_CHANGE_MASK | GDK_STRUCTURE_MASK);
    g_signal_connect(window, "property-notify-event", G_CALLBACK(OnPropertyChanged), nullptr);
    g_signal_connect(window, "window-state-event", G_CALLBACK(OnStateChanged), nullptr);
    g_signal_connect(window, "configure-event", G_CALLBACK(OnConfigured), nullptr);
}

void PlaceForShow(GtkWidget* window, std::span<const ControlRecord> controls) {
    Placement* p = PlacementOf(window);
    p->needed = ControlsExtent(controls);
    Apply(window, *p, Compute(window, *p, p->frame->Await(GTK_WINDOW(window))), true);
    p->shown = true;
    p->shownAt = g_get_monotonic_time();
}

double MainWindowScale(GtkWidget* window) {
    const Placement* p = PlacementOf(window);
    return p ? p->scale : 1.0;
}

void PageFullScreenChanged(GtkWidget* window, bool on) {
    Placement* p = PlacementOf(window);
    if (!p) return;
    p->pageFullScreen = on;
    if (on) {
        p->settleUntil = 0;
        if (!p->lifted) {
            p->lifted = true;
            SetSizeFixed(window, *p, false);
        }
        return;
    }
    // What the window may do goes back before the window manager is asked to
    // leave full screen, as some (fluxbox) list the allowed actions only then.
    if (p->lifted) gdk_window_set_functions(gtk_widget_get_window(window), AllowedFunctions(*p->record));
    RestoreIfBack(window, *p);
}

}  // namespace vantelo
