#include "window/window_placement.h"

#include "platform/monitor.h"
#include "window/client_area.h"

namespace vantelo {
namespace {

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

bool InNormalState(GtkWidget* window) {
    GdkWindow* gdk = gtk_widget_get_window(window);
    return gdk && !(gdk_window_get_state(gdk) & (GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_MAXIMIZED));
}

}  // namespace

WindowPlacement::WindowPlacement(GtkWidget* window, GtkWidget* clientArea, const WindowRecord& record)
    : window_(window), clientArea_(clientArea), record_(record), frame_(NewWindowFrame(GTK_WINDOW(window))) {
    frame_->Prepare(GTK_WINDOW(window));
}

WindowPlacement::~WindowPlacement() {
    if (frameCheck_) g_source_remove(frameCheck_);
}

WindowGeometry WindowPlacement::Compute(const FrameExtents& frame) const {
    const int d = frame_->DeviceScale(GTK_WINDOW(window_));
    GeometryRequest q;
    q.monitor = MonitorOf(window_, d);
    q.frame = frame;
    q.outer = Size{record_.width, record_.height};
    q.needed = needed_;
    q.scale = scale_;
    q.deviceScale = d;
    q.centred = record_.centred;
    q.left = record_.left;
    q.top = record_.top;
    if (q.monitor.width == 0) q.centred = false;
    return ComputeWindowGeometry(q);
}

void WindowPlacement::Apply(const WindowGeometry& g, bool move) {
    g_debug("window at %d, %d: outer %d × %d, client area %d × %d%s", g.outer.x, g.outer.y, g.outer.width,
            g.outer.height, g.clientSize.width, g.clientSize.height, move ? "" : " (not moved)");
    SetClientAreaSize(clientArea_, g.clientSize.width, g.clientSize.height);
    if (move && frame_->CanPlace()) {
        gtk_window_move(GTK_WINDOW(window_), g.x, g.y);
        frame_->Placed(GTK_WINDOW(window_), g.outer.x, g.outer.y);
        normalX_ = g.x;
        normalY_ = g.y;
    }
    placed_ = g;
}

void WindowPlacement::SetSizeFixed(bool fixed) {
    GdkWindow* gdk = gtk_widget_get_window(window_);
    gtk_window_set_resizable(GTK_WINDOW(window_), !fixed);
    gdk_window_set_functions(gdk, fixed ? AllowedFunctions(record_) : GDK_FUNC_ALL);
    if (!fixed) {
        // At once, ahead of the full screen request that follows: the toolkit
        // would send its new size hints only at its next layout, and a window
        // manager that sees a fixed size refuses full screen.
        GdkGeometry none{};
        gdk_window_set_geometry_hints(gdk, &none, GDK_HINT_WIN_GRAVITY);
        gdk_display_flush(gtk_widget_get_display(window_));
    }
}

// The toolkit sends a fixed-size window's size only when it changes its own
// mind; a window manager that restores another size is answered here.
void WindowPlacement::HoldSize() {
    GdkWindow* gdk = gtk_widget_get_window(window_);
    if (gdk_window_get_width(gdk) != placed_.clientSize.width ||
        gdk_window_get_height(gdk) != placed_.clientSize.height)
        gdk_window_resize(gdk, placed_.clientSize.width, placed_.clientSize.height);
}

// Puts the window back where and as large as it was, and holds it there for
// a moment against a window manager that restores its own idea of it.
void WindowPlacement::PutBack() {
    WindowGeometry g = placed_;
    g.x = normalX_;
    g.y = normalY_;
    const int d = frame_->DeviceScale(GTK_WINDOW(window_));
    g.outer.x = g.x * d;
    g.outer.y = g.y * d;
    Apply(g, true);
    HoldSize();
    settleUntil_ = g_get_monotonic_time() + kSettleMicroseconds;
}

void WindowPlacement::RestoreIfBack() {
    if (!lifted_ || pageFullScreen_ || !InNormalState(window_)) return;
    lifted_ = false;
    SetSizeFixed(true);
    PutBack();
}

gboolean WindowPlacement::OnStateChanged(GtkWidget* window, GdkEventWindowState* event, gpointer data) {
    auto& p = *static_cast<WindowPlacement*>(data);
    const GdkWindowState state = event->new_window_state;
    if ((state & GDK_WINDOW_STATE_MAXIMIZED) && !(state & GDK_WINDOW_STATE_FULLSCREEN) && !p.record_.maxButton) {
        // Not maximisable: a window manager that maximises it anyway (a key,
        // a pager) finds it back at its size at once.
        gtk_window_unmaximize(GTK_WINDOW(window));
        p.PutBack();
        return FALSE;
    }
    if ((event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN) && !(state & GDK_WINDOW_STATE_FULLSCREEN) && !p.lifted_ &&
        !p.pageFullScreen_ && InNormalState(window)) {
        // Out of a full screen the window manager was asked for by itself (its
        // key, a pager): some (xfwm4, icewm) give the client the size the
        // frame had, or leave it where full screen put it.
        p.PutBack();
        return FALSE;
    }
    p.RestoreIfBack();
    return FALSE;
}

gboolean WindowPlacement::OnConfigured(GtkWidget* window, GdkEventConfigure* event, gpointer data) {
    auto& p = *static_cast<WindowPlacement*>(data);
    if (!p.shown_ || !InNormalState(window) || p.lifted_) return FALSE;
    int x = 0, y = 0;
    gtk_window_get_position(GTK_WINDOW(window), &x, &y);
    if (p.settleUntil_ && g_get_monotonic_time() < p.settleUntil_) {
        if ((x != p.normalX_ || y != p.normalY_) && p.frame_->CanPlace())
            gtk_window_move(GTK_WINDOW(window), p.normalX_, p.normalY_);
        p.HoldSize();
        return FALSE;
    }
    p.settleUntil_ = 0;
    // The user may move the window, which keeps its size. A window manager
    // that maximises it anyway moves and resizes it at once, and may tell the
    // new place before the new state: that corner is not where it belongs.
    if (event->width != p.placed_.clientSize.width || event->height != p.placed_.clientSize.height) return FALSE;
    p.normalX_ = x;
    p.normalY_ = y;
    return FALSE;
}

// Whether the frame the window manager announces now is the window's own in
// its normal state, not one for full screen or a maximise.
bool WindowPlacement::FrameIsTheWindows() const {
    return shown_ && !lifted_ && InNormalState(window_) && !frame_->OutOfNormalState(GTK_WINDOW(window_));
}

gboolean WindowPlacement::ReconsiderFrame(gpointer data) {
    auto& p = *static_cast<WindowPlacement*>(data);
    p.frameCheck_ = 0;
    if (!p.FrameIsTheWindows()) return G_SOURCE_REMOVE;
    // A new frame: the same rule. The window is centred again for its new
    // size unless the user has moved it meanwhile.
    const WindowGeometry g = p.Compute(p.frame_->Current(GTK_WINDOW(p.window_)));
    if (g.clientSize == p.placed_.clientSize) return G_SOURCE_REMOVE;
    const bool framing = p.frameSeenAt_ - p.shownAt_ < kFramingMicroseconds;
    const bool whereWePutIt = p.normalX_ == p.placed_.x && p.normalY_ == p.placed_.y;
    p.Apply(g, framing || whereWePutIt);
    return G_SOURCE_REMOVE;
}

gboolean WindowPlacement::OnPropertyChanged(GtkWidget*, GdkEventProperty* event, gpointer data) {
    auto& p = *static_cast<WindowPlacement*>(data);
    if (!p.frame_->IsChange(event) || !p.FrameIsTheWindows() || p.frameCheck_) return FALSE;
    // Looked at a moment later, once the window manager has also said what
    // the frame is for.
    p.frameSeenAt_ = g_get_monotonic_time();
    p.frameCheck_ = g_timeout_add(kFrameSettleMilliseconds, ReconsiderFrame, &p);
    return FALSE;
}

void WindowPlacement::Start() {
    scale_ = DescriptionScale(FontDpi(window_));
    SetClientAreaScale(clientArea_, scale_);
    SetSizeFixed(true);
    frame_->Request(GTK_WINDOW(window_));  // answered while the controls are built and the captions fetched
    Apply(Compute(FrameExtents{}), true);
    gtk_widget_add_events(window_, GDK_PROPERTY_CHANGE_MASK | GDK_STRUCTURE_MASK);
    g_signal_connect(window_, "property-notify-event", G_CALLBACK(OnPropertyChanged), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(OnStateChanged), this);
    g_signal_connect(window_, "configure-event", G_CALLBACK(OnConfigured), this);
}

void WindowPlacement::PlaceForShow(std::span<const ControlRecord> controls) {
    needed_ = ControlsExtent(controls);
    const FrameExtents frame = frame_->Await(GTK_WINDOW(window_));
    g_debug("frame %d, %d, %d, %d at a scale of %g", frame.left, frame.right, frame.top, frame.bottom, scale_);
    Apply(Compute(frame), true);
    shown_ = true;
    shownAt_ = g_get_monotonic_time();
}

void WindowPlacement::PageFullScreenChanged(bool on) {
    pageFullScreen_ = on;
    if (on) {
        settleUntil_ = 0;
        if (!lifted_) {
            lifted_ = true;
            SetSizeFixed(false);
        }
        return;
    }
    // What the window may do goes back before the window manager is asked to
    // leave full screen, as some (fluxbox) list the allowed actions only then.
    if (lifted_) gdk_window_set_functions(gtk_widget_get_window(window_), AllowedFunctions(record_));
    RestoreIfBack();
}

}  // namespace vantelo
