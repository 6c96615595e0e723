// The window manager's frame under X11: asked for before the first map
// (_NET_REQUEST_FRAME_EXTENTS), read from _NET_FRAME_EXTENTS, in device pixels.
// And the window's first place, kept for window managers that read it from
// the window itself as it maps.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <unistd.h>

#include <initializer_list>
#include <utility>

#include "platform/window_frame.h"

namespace vantelo {
namespace {

bool ReadExtents(Display* display, Window xid, FrameExtents* out) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    const int status =
        XGetWindowProperty(display, xid, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after, &data);
    bool ok = status == Success && type == XA_CARDINAL && format == 32 && count == 4;
    if (ok) {
        const auto* v = reinterpret_cast<const long*>(data);
        *out = FrameExtents{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                            static_cast<int>(v[3])};
    }
    if (data) XFree(data);
    return ok;
}

// Whether _NET_WM_STATE, as the X server has it now, holds one of these states.
bool InState(Display* display, Window xid, std::initializer_list<const char*> states) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, xid, XInternAtom(display, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM, &type,
                           &format, &count, &after, &data) == Success &&
        type == XA_ATOM && format == 32) {
        const auto* held = reinterpret_cast<const Atom*>(data);
        for (const char* state : states) {
            const Atom wanted = XInternAtom(display, state, False);
            for (unsigned long i = 0; i < count; ++i) found = found || held[i] == wanted;
        }
    }
    if (data) XFree(data);
    return found;
}

bool WindowManagerAnswersFrameRequests(GdkWindow* gdk) {
    return gdk && GDK_IS_X11_WINDOW(gdk) &&
           gdk_x11_screen_supports_net_wm_hint(gdk_window_get_screen(gdk),
                                               gdk_atom_intern_static_string("_NET_REQUEST_FRAME_EXTENTS"));
}

// Whether a ConfigureNotify of the window waits in the queue; every event is
// left where it is, for the toolkit.
Bool NoteConfigured(Display*, XEvent* event, XPointer data) {
    auto* seen = reinterpret_cast<std::pair<Window, bool>*>(data);
    if (event->type == ConfigureNotify && event->xconfigure.window == seen->first) seen->second = true;
    return False;
}

// The window manager's answer to the toolkit's request to configure the
// unmapped window, waited for a bounded while.
void AwaitConfigured(Display* display, Window xid) {
    std::pair<Window, bool> seen{xid, false};
    XEvent unused;
    XSync(display, False);
    for (int waited_ms = 0; waited_ms < 200; ++waited_ms) {
        XCheckIfEvent(display, &unused, NoteConfigured, reinterpret_cast<XPointer>(&seen));
        if (seen.second) return;
        usleep(1000);
    }
}

class X11WindowFrame final : public WindowFrame {
public:
    void Request(GtkWindow* window) override {
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
        if (!WindowManagerAnswersFrameRequests(gdk)) return;
        Display* display = GDK_WINDOW_XDISPLAY(gdk);
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = GDK_WINDOW_XID(gdk);
        request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
        request.xclient.format = 32;
        XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &request);
        XFlush(display);  // on its way now; the answer is read when the window is about to show
    }

    FrameExtents Await(GtkWindow* window) override {
        FrameExtents extents;
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
        if (!WindowManagerAnswersFrameRequests(gdk)) return extents;
        Display* display = GDK_WINDOW_XDISPLAY(gdk);
        const Window xid = GDK_WINDOW_XID(gdk);
        // The window manager answers by setting the property, within a few
        // milliseconds of the request; by now it has mostly done so. A window
        // manager that never answers gets a bounded wait.
        for (int waited_ms = 0; waited_ms < 500; ++waited_ms) {
            if (ReadExtents(display, xid, &extents)) return extents;
            usleep(1000);
        }
        return FrameExtents{};
    }

    FrameExtents Current(GtkWindow* window) override {
        FrameExtents extents;
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
        if (gdk && GDK_IS_X11_WINDOW(gdk)) ReadExtents(GDK_WINDOW_XDISPLAY(gdk), GDK_WINDOW_XID(gdk), &extents);
        return extents;
    }

    bool IsChange(const GdkEventProperty* event) const override {
        return event->atom == gdk_atom_intern_static_string("_NET_FRAME_EXTENTS");
    }

    // xfwm4 and icewm take the frame off for full screen a moment before they
    // say the window is in full screen.
    bool OutOfNormalState(GtkWindow* window) const override {
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
        return gdk && GDK_IS_X11_WINDOW(gdk) &&
               InState(GDK_WINDOW_XDISPLAY(gdk), GDK_WINDOW_XID(gdk),
                       {"_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"});
    }

    // A window manager that answers no frame request may also be one that
    // takes a new window's place from the window itself as it maps, having
    // moved the unmapped window to a corner of its own when the toolkit asked
    // to configure it (weston's, for Xwayland). Right before the first map,
    // once that answer is in, the place asked for is put back past the window
    // manager.
    void Placed(GtkWindow* window, int x, int y) override {
        placeX_ = x;
        placeY_ = y;
        if (watching_) return;
        GtkWidget* area = gtk_bin_get_child(GTK_BIN(window));
        if (!area) return;
        watching_ = true;
        // The window maps its child first, then asks for its own map.
        g_signal_connect(area, "map", G_CALLBACK(OnAreaFirstMap), this);
    }

    // The frame and the X screen are in device pixels; GDK_SCALE makes each
    // toolkit pixel that many.
    int DeviceScale(GtkWindow* window) const override {
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
        return gdk ? gdk_window_get_scale_factor(gdk) : 1;
    }

private:
    static void OnAreaFirstMap(GtkWidget* area, X11WindowFrame* self) {
        g_signal_handlers_disconnect_by_func(area, reinterpret_cast<gpointer>(OnAreaFirstMap), self);
        GdkWindow* gdk = gtk_widget_get_window(gtk_widget_get_toplevel(area));
        // Under no window manager at all the move changes nothing, so the
        // toolkit's idea of whether one runs is not asked: it may be older
        // than weston's, which starts with Xwayland, on demand.
        if (!gdk || !GDK_IS_X11_WINDOW(gdk) || WindowManagerAnswersFrameRequests(gdk)) return;
        Display* display = GDK_WINDOW_XDISPLAY(gdk);
        const Window xid = GDK_WINDOW_XID(gdk);
        AwaitConfigured(display, xid);
        XSetWindowAttributes bypass{};
        bypass.override_redirect = True;
        XChangeWindowAttributes(display, xid, CWOverrideRedirect, &bypass);
        XMoveWindow(display, xid, self->placeX_, self->placeY_);
        bypass.override_redirect = False;
        XChangeWindowAttributes(display, xid, CWOverrideRedirect, &bypass);
    }

    int placeX_ = 0, placeY_ = 0;
    bool watching_ = false;
};

}  // namespace

std::unique_ptr<WindowFrame> NewX11WindowFrame() { return std::make_unique<X11WindowFrame>(); }

}  // namespace vantelo
