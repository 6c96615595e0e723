// The X server's raw input: the server reports every key and button it takes,
// as it takes it, to whoever asks, held back by no grab. Two inputs stamped
// with the same millisecond are told apart by the order of these reports.
//
// The raw input is the whole desktop's, other programs' too (a password typed
// into another window), so little of it is kept, and not for long: a key's
// code not at all (keys of one kind and stamp are told apart by the order they
// came in), and an input no window of the launcher has taken for a second is
// forgotten, its record cleared where it lay. The window manager hands a press
// on within that second, and the launcher takes each input's place as the
// input arrives, not when it is handled.
#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <X11/extensions/XInput2.h>
#include <gdk/gdkx.h>
#endif

#include <array>
#include <utility>

#include "platform/server_input.h"

namespace vantelo {

#ifdef GDK_WINDOWING_X11
namespace {

enum class InputKind { KeyDown, KeyUp, ButtonDown, ButtonUp };
struct Taken {
    std::uint64_t place;  // 0: a free record
    InputKind kind;
    unsigned button;  // 0 for a key
    guint32 stamp;
    gint64 noted;  // when it came, on the monotonic clock
};
constexpr std::size_t kInputsKept = 1024;  // a second of the fastest hand, many times over
constexpr gint64 kInputKeptFor = G_USEC_PER_SEC;
constexpr guint kForgetEveryMs = 100;

// The records in a ring of their own: one taken or forgotten is cleared where
// it lies, and no copy of it is left behind in memory let go.
struct Ring {
    std::array<Taken, kInputsKept> ring{};
    std::size_t first = 0, count = 0;  // the oldest record, and how many from it (free ones among them)
    Taken& at(std::size_t i) { return ring[(first + i) % ring.size()]; }
    void Clear(Taken& input) { input = Taken{}; }
    // Lets go of the free and the forgotten records at the old end.
    void DropOldest(gint64 forgetBefore) {
        while (count && (at(0).place == 0 || at(0).noted < forgetBefore)) {
            Clear(at(0));
            first = (first + 1) % ring.size();
            --count;
        }
    }
    void Add(const Taken& input) {
        if (count == ring.size()) {
            Clear(at(0));
            first = (first + 1) % ring.size();
            --count;
        }
        at(count++) = input;
    }
    void ClearAll() {
        for (Taken& input : ring) Clear(input);
        first = count = 0;
    }
};

bool KindOf(const GdkEvent& event, InputKind* kind, unsigned* button) {
    switch (event.type) {
        case GDK_KEY_PRESS:
            *kind = InputKind::KeyDown;
            *button = 0;
            return true;
        case GDK_KEY_RELEASE:
            *kind = InputKind::KeyUp;
            *button = 0;
            return true;
        case GDK_BUTTON_PRESS:
            *kind = InputKind::ButtonDown;
            *button = event.button.button;
            return true;
        case GDK_BUTTON_RELEASE:
            *kind = InputKind::ButtonUp;
            *button = event.button.button;
            return true;
        default: return false;
    }
}

// Whether `main` is the window under the pointer, not merely under a window
// above it (an on-screen keyboard kept on top, a menu): from the top-level
// window the pointer is in (`top`, a frame the window manager made or a window
// it does not manage), down the windows the pointer is in. A window that goes
// meanwhile ends the walk.
bool UnderThePointer(Display* display, Window main, Window top) {
    GdkDisplay* gdk = gdk_x11_lookup_xdisplay(display);
    gdk_x11_display_error_trap_push(gdk);
    bool found = false;
    Window window = top;
    for (int depth = 0; window && !found && depth < 16; ++depth) {
        found = window == main;
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        if (!found && !XQueryPointer(display, window, &root, &child, &rootX, &rootY, &x, &y, &mask)) break;
        window = child;
    }
    gdk_x11_display_error_trap_pop_ignored(gdk);
    return found;
}

class X11ServerInput final : public ServerInput {
public:
    // `extension`: the server's input extension, -1 where it has none (the
    // pointer is still asked, but no order is known).
    explicit X11ServerInput(int extension) : extension_(extension) {
        if (extension_ >= 0) gdk_window_add_filter(nullptr, Note, this);
    }
    ~X11ServerInput() override {
        if (extension_ >= 0) gdk_window_remove_filter(nullptr, Note, this);
        Forget();
    }

    std::uint64_t TakePlaceOf(const GdkEvent& event) override {
        InputKind kind;
        unsigned button = 0;
        if (!KindOf(event, &kind, &button)) return 0;
        const guint32 stamp = gdk_event_get_time(&event);
        for (std::size_t i = 0; i < ring_.count; ++i) {
            Taken& input = ring_.at(i);
            if (input.place && input.kind == kind && input.button == button && input.stamp == stamp) {
                const std::uint64_t place = input.place;
                ring_.Clear(input);
                ring_.DropOldest(g_get_monotonic_time() - kInputKeptFor);
                return place;
            }
        }
        return 0;
    }

    // Asks the server where the pointer is and which buttons are down. Inside
    // is where the window is the one under the pointer: a press on a window
    // above it goes to that window and never comes here.
    PointerState PressOnItsWay(GdkWindow* main, unsigned* given, bool waitForQueued) override {
        if (!GDK_IS_X11_WINDOW(main)) return PointerState::Settled;
        Display* display = GDK_WINDOW_XDISPLAY(main);
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        const Window screenRoot = GDK_WINDOW_XID(gdk_screen_get_root_window(gdk_window_get_screen(main)));
        if (!XQueryPointer(display, screenRoot, &root, &child, &rootX, &rootY, &x, &y, &mask))
            return PointerState::Settled;  // on another screen
        // Whatever came before the answer is queued now, possibly a held-back
        // press stamped before the key: it goes first, and the question is
        // asked again.
        if (waitForQueued && (XPending(display) > 0 || gdk_events_pending())) return PointerState::Unknown;
        unsigned down = 0;
        if (mask & Button1Mask) down |= ButtonBit(1);
        if (mask & Button2Mask) down |= ButtonBit(2);
        if (mask & Button3Mask) down |= ButtonBit(3);
        *given &= down;  // a release that went elsewhere
        if ((down & ~*given) == 0) return PointerState::Settled;
        return UnderThePointer(display, GDK_WINDOW_XID(main), child) ? PointerState::PressOnTheWay
                                                                     : PointerState::Settled;
    }

    void Forget() override {
        if (forget_) g_source_remove(std::exchange(forget_, 0));
        ring_.ClearAll();
    }

private:
    static GdkFilterReturn Note(GdkXEvent* native, GdkEvent*, gpointer data) {
        auto& self = *static_cast<X11ServerInput*>(data);
        const XEvent* x = static_cast<const XEvent*>(native);
        if (x->type != GenericEvent || x->xcookie.extension != self.extension_ || !x->xcookie.data)
            return GDK_FILTER_CONTINUE;
        const auto* raw = static_cast<const XIRawEvent*>(x->xcookie.data);
        InputKind kind;
        unsigned button = 0;
        switch (x->xcookie.evtype) {
            case XI_RawKeyPress: kind = InputKind::KeyDown; break;
            case XI_RawKeyRelease: kind = InputKind::KeyUp; break;
            case XI_RawButtonPress:
                kind = InputKind::ButtonDown;
                button = static_cast<unsigned>(raw->detail);
                break;
            case XI_RawButtonRelease:
                kind = InputKind::ButtonUp;
                button = static_cast<unsigned>(raw->detail);
                break;
            default: return GDK_FILTER_CONTINUE;
        }
        const gint64 now = g_get_monotonic_time();
        self.ring_.DropOldest(now - kInputKeptFor);
        self.ring_.Add(Taken{self.nextPlace_++, kind, button, static_cast<guint32>(raw->time), now});
        if (!self.forget_) self.forget_ = g_timeout_add(kForgetEveryMs, ForgetOld, &self);
        return GDK_FILTER_REMOVE;
    }

    static gboolean ForgetOld(gpointer data) {
        auto& self = *static_cast<X11ServerInput*>(data);
        self.ring_.DropOldest(g_get_monotonic_time() - kInputKeptFor);
        if (self.ring_.count) return G_SOURCE_CONTINUE;
        self.forget_ = 0;
        return G_SOURCE_REMOVE;
    }

    int extension_;
    Ring ring_;  // taken by the server, not yet matched
    guint forget_ = 0;
    std::uint64_t nextPlace_ = 1;
};

}  // namespace

std::unique_ptr<ServerInput> NewX11ServerInput() {
    GdkDisplay* gdk = gdk_display_get_default();
    if (!gdk || !GDK_IS_X11_DISPLAY(gdk)) return nullptr;
    Display* display = GDK_DISPLAY_XDISPLAY(gdk);
    int extension = -1, event = 0, error = 0;
    if (!XQueryExtension(display, "XInputExtension", &extension, &event, &error))
        return std::make_unique<X11ServerInput>(-1);
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XISetMask(bits, XI_RawButtonPress);
    XISetMask(bits, XI_RawButtonRelease);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    return std::make_unique<X11ServerInput>(extension);
}

#else

std::unique_ptr<ServerInput> NewX11ServerInput() { return nullptr; }

#endif

}  // namespace vantelo
