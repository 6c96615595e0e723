#include "window/input_order.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <X11/extensions/XInput2.h>
#include <gdk/gdkx.h>
#endif

#include <array>
#include <cstdint>
#include <deque>
#include <iterator>
#include <memory>
#include <utility>

#include "base/fetch_in_progress.h"
#include "window/live_window.h"

namespace vantelo {
namespace {

struct EventFree {
    void operator()(GdkEvent* event) const { gdk_event_free(event); }
};
using HeldEvent = std::unique_ptr<GdkEvent, EventFree>;

// Where an input stands in the display server's own order: the server reports
// every key and button it takes, as it takes it, to whoever asks (raw input),
// held back by no grab. Two inputs stamped with the same millisecond are told
// apart this way.
//
// The raw input is the whole desktop's, other programs' too (a password typed
// into another window), so little of it is kept, and not for long: a key's
// code not at all (keys of one kind and stamp are told apart by the order they
// came in), and an input no window of the launcher has taken for a second is
// forgotten, its record cleared where it lay. The window manager hands a press
// on within that second, and the launcher takes each input's place as the
// input arrives, not when it is handled.
enum class InputKind { KeyDown, KeyUp, ButtonDown, ButtonUp };
struct ServerInput {
    std::uint64_t place;  // 0: a free record
    InputKind kind;
    unsigned button;  // 0 for a key
    guint32 stamp;
    gint64 noted;  // when it came, on the monotonic clock
};
constexpr std::size_t kServerInputsKept = 1024;  // a second of the fastest hand, many times over
constexpr gint64 kServerInputKeptFor = G_USEC_PER_SEC;
constexpr guint kForgetEveryMs = 100;

// The records in a ring of their own: one taken or forgotten is cleared where
// it lies, and no copy of it is left behind in memory let go.
struct ServerInputs {
    std::array<ServerInput, kServerInputsKept> ring{};
    std::size_t first = 0, count = 0;  // the oldest record, and how many from it (free ones among them)
    ServerInput& at(std::size_t i) { return ring[(first + i) % ring.size()]; }
    void Clear(ServerInput& input) { input = ServerInput{}; }
    // Lets go of the free and the forgotten records at the old end.
    void DropOldest(gint64 forgetBefore) {
        while (count && (at(0).place == 0 || at(0).noted < forgetBefore)) {
            Clear(at(0));
            first = (first + 1) % ring.size();
            --count;
        }
    }
    void Add(const ServerInput& input) {
        if (count == ring.size()) {
            Clear(at(0));
            first = (first + 1) % ring.size();
            --count;
        }
        at(count++) = input;
    }
    void ClearAll() {
        for (ServerInput& input : ring) Clear(input);
        first = count = 0;
    }
};

struct HeldKey {
    HeldEvent event;
    std::uint64_t place;  // 0: not known
};

struct InputOrder {
    std::deque<HeldKey> duringFetch;  // the user's input made while a fetch ran, in order
    bool replayAsked = false;
    std::deque<HeldKey> heldKeys;  // in the order they came
    ServerInputs serverInputs;  // taken by the server, not yet matched
    guint forget = 0;           // the source that forgets them
    std::uint64_t nextPlace = 1;
    int inputExtension = -1;
    unsigned buttonsDown = 0;        // the pointer buttons whose press was dispatched and release not yet
    guint check = 0;                 // the source that looks again while keys wait
    int queuedRounds = 0;            // looks in a row that found other events queued
};

// A busy window (a page that paints, a video) always has events on their way,
// so the wait for what is queued is bounded: after this many looks (a few
// milliseconds each) only a press still held back keeps the keys waiting.
constexpr int kMostQueuedRounds = 25;

// Lives as long as the process: what it holds is dropped at the end of the run,
// before the toolkit is gone, never by a destructor after main.
InputOrder& Order() {
    static InputOrder* order = new InputOrder();
    return *order;
}

// Display server timestamps are milliseconds that wrap around.
bool StampedBefore(guint32 a, guint32 b) { return static_cast<gint32>(a - b) < 0; }

bool IsKey(const GdkEvent& event) { return event.type == GDK_KEY_PRESS || event.type == GDK_KEY_RELEASE; }

bool IsPointer(const GdkEvent& event) {
    switch (event.type) {
        case GDK_MOTION_NOTIFY:
        case GDK_BUTTON_PRESS:
        case GDK_2BUTTON_PRESS:
        case GDK_3BUTTON_PRESS:
        case GDK_BUTTON_RELEASE:
        case GDK_ENTER_NOTIFY:
        case GDK_LEAVE_NOTIFY:
        case GDK_SCROLL:
            return true;
        default:
            return false;
    }
}

unsigned ButtonBit(guint button) { return button >= 1 && button <= 3 ? 1u << (button - 1) : 0u; }

GdkWindow* MainWindowOnScreen() {
    LiveWindow* live = CurrentWindow();
    if (!live || !live->window || !gtk_widget_get_realized(live->window)) return nullptr;
    return gtk_widget_get_window(live->window);
}

bool ForMainWindow(const GdkEvent& event, GdkWindow* main) {
    return main && event.any.window && gdk_window_get_toplevel(event.any.window) == main;
}

bool KindOf(const GdkEvent& event, InputKind* kind, unsigned* button) {
    switch (event.type) {
        case GDK_KEY_PRESS: *kind = InputKind::KeyDown; *button = 0; return true;
        case GDK_KEY_RELEASE: *kind = InputKind::KeyUp; *button = 0; return true;
        case GDK_BUTTON_PRESS: *kind = InputKind::ButtonDown; *button = event.button.button; return true;
        case GDK_BUTTON_RELEASE: *kind = InputKind::ButtonUp; *button = event.button.button; return true;
        default: return false;
    }
}

// The event's place in the server's order, taken off the list; 0 when unknown
// (it came more than a second after the server took it, or was made up).
std::uint64_t PlaceOf(const GdkEvent& event) {
    InputKind kind;
    unsigned button = 0;
    if (!KindOf(event, &kind, &button)) return 0;
    ServerInputs& inputs = Order().serverInputs;
    const guint32 stamp = gdk_event_get_time(&event);
    for (std::size_t i = 0; i < inputs.count; ++i) {
        ServerInput& input = inputs.at(i);
        if (input.place && input.kind == kind && input.button == button && input.stamp == stamp) {
            const std::uint64_t place = input.place;
            inputs.Clear(input);
            inputs.DropOldest(g_get_monotonic_time() - kServerInputKeptFor);
            return place;
        }
    }
    return 0;
}

gboolean ForgetServerInput(gpointer) {
    InputOrder& order = Order();
    order.serverInputs.DropOldest(g_get_monotonic_time() - kServerInputKeptFor);
    if (order.serverInputs.count) return G_SOURCE_CONTINUE;
    order.forget = 0;
    return G_SOURCE_REMOVE;
}

#ifdef GDK_WINDOWING_X11
GdkFilterReturn NoteServerInput(GdkXEvent* native, GdkEvent*, gpointer) {
    const XEvent* x = static_cast<const XEvent*>(native);
    InputOrder& order = Order();
    if (x->type != GenericEvent || x->xcookie.extension != order.inputExtension || !x->xcookie.data)
        return GDK_FILTER_CONTINUE;
    const auto* raw = static_cast<const XIRawEvent*>(x->xcookie.data);
    InputKind kind;
    unsigned button = 0;
    switch (x->xcookie.evtype) {
        case XI_RawKeyPress: kind = InputKind::KeyDown; break;
        case XI_RawKeyRelease: kind = InputKind::KeyUp; break;
        case XI_RawButtonPress: kind = InputKind::ButtonDown; button = static_cast<unsigned>(raw->detail); break;
        case XI_RawButtonRelease: kind = InputKind::ButtonUp; button = static_cast<unsigned>(raw->detail); break;
        default: return GDK_FILTER_CONTINUE;
    }
    const gint64 now = g_get_monotonic_time();
    order.serverInputs.DropOldest(now - kServerInputKeptFor);
    order.serverInputs.Add(ServerInput{order.nextPlace++, kind, button, static_cast<guint32>(raw->time), now});
    if (!order.forget) order.forget = g_timeout_add(kForgetEveryMs, ForgetServerInput, nullptr);
    return GDK_FILTER_REMOVE;
}

// Asks the server for its raw input, which tells the order of inputs that share a stamp.
void ListenToServerInput() {
    GdkDisplay* gdk = gdk_display_get_default();
    if (!gdk || !GDK_IS_X11_DISPLAY(gdk)) return;
    Display* display = GDK_DISPLAY_XDISPLAY(gdk);
    int event = 0, error = 0;
    if (!XQueryExtension(display, "XInputExtension", &Order().inputExtension, &event, &error)) return;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XISetMask(bits, XI_RawButtonPress);
    XISetMask(bits, XI_RawButtonRelease);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    gdk_window_add_filter(nullptr, NoteServerInput, nullptr);
}
#endif

// Whether the waiting key came from the user before the pointer event.
bool KeyCameFirst(const HeldKey& key, const GdkEvent& pointer, std::uint64_t pointerPlace) {
    const guint32 keyStamp = gdk_event_get_time(key.event.get()), pointerStamp = gdk_event_get_time(&pointer);
    if (keyStamp != pointerStamp) return StampedBefore(keyStamp, pointerStamp);
    return key.place && pointerPlace && key.place < pointerPlace;
}

enum class PointerState { Settled, PressOnTheWay, Unknown };

#ifdef GDK_WINDOWING_X11
// Whether MainWindow is the window under the pointer, not merely under a window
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
#endif

// Asks the display server whether a pointer button is down inside MainWindow
// whose press the window has not been given yet. Inside is where MainWindow is
// the window under the pointer: a press on a window above it goes to that
// window and never comes here.
PointerState AskDisplayServer(GdkWindow* main, bool waitForQueued = true) {
#ifdef GDK_WINDOWING_X11
    if (!GDK_IS_X11_WINDOW(main)) return PointerState::Settled;
    Display* display = GDK_WINDOW_XDISPLAY(main);
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    const Window screenRoot = GDK_WINDOW_XID(gdk_screen_get_root_window(gdk_window_get_screen(main)));
    if (!XQueryPointer(display, screenRoot, &root, &child, &rootX, &rootY, &x, &y, &mask))
        return PointerState::Settled;  // on another screen
    // Whatever came before the answer is queued now, possibly a held-back press
    // stamped before the key: it goes first, and the question is asked again.
    if (waitForQueued && (XPending(display) > 0 || gdk_events_pending())) return PointerState::Unknown;
    unsigned down = 0;
    if (mask & Button1Mask) down |= ButtonBit(1);
    if (mask & Button2Mask) down |= ButtonBit(2);
    if (mask & Button3Mask) down |= ButtonBit(3);
    InputOrder& order = Order();
    order.buttonsDown &= down;  // a release that went elsewhere
    if ((down & ~order.buttonsDown) == 0) return PointerState::Settled;
    return UnderThePointer(display, GDK_WINDOW_XID(main), child) ? PointerState::PressOnTheWay
                                                                 : PointerState::Settled;
#else
    (void)main;
    (void)waitForQueued;
    return PointerState::Settled;
#endif
}

void Dispatch(GdkEvent* event) {
    if (event->type == GDK_BUTTON_PRESS) Order().buttonsDown |= ButtonBit(event->button.button);
    if (event->type == GDK_BUTTON_RELEASE) Order().buttonsDown &= ~ButtonBit(event->button.button);
    gtk_main_do_event(event);
}

// Lets the waiting keys go: all of them, or those that came before `pointer`.
void LetKeysGo(const GdkEvent* pointer = nullptr, std::uint64_t pointerPlace = 0) {
    InputOrder& order = Order();
    while (!order.heldKeys.empty()) {
        if (pointer && !KeyCameFirst(order.heldKeys.front(), *pointer, pointerPlace)) break;
        HeldEvent key = std::move(order.heldKeys.front().event);
        order.heldKeys.pop_front();
        Dispatch(key.get());  // a handler may run here, and the window may go
    }
}

gboolean LookAgain(gpointer) {
    InputOrder& order = Order();
    if (order.heldKeys.empty()) {
        order.check = 0;
        return G_SOURCE_REMOVE;
    }
    GdkWindow* main = MainWindowOnScreen();
    if (main) {
        const bool waitForQueued = order.queuedRounds < kMostQueuedRounds;
        const PointerState state = AskDisplayServer(main, waitForQueued);
        if (state == PointerState::Unknown) ++order.queuedRounds;
        if (state != PointerState::Settled) return G_SOURCE_CONTINUE;
    }
    order.check = 0;
    order.queuedRounds = 0;
    LetKeysGo();
    return G_SOURCE_REMOVE;
}

void Hold(GdkEvent* key, std::uint64_t place) {
    InputOrder& order = Order();
    order.heldKeys.push_back(HeldKey{HeldEvent(gdk_event_copy(key)), place});
    // Below the events' own priority: whatever has arrived is dispatched first.
    if (!order.check) order.check = g_timeout_add_full(G_PRIORITY_LOW, 2, LookAgain, nullptr, nullptr);
}

// The user's own doing: keys, the pointer, touch, and closing a window.
bool IsUsersInput(const GdkEvent& event) {
    switch (event.type) {
        case GDK_DELETE:
        case GDK_TOUCH_BEGIN:
        case GDK_TOUCH_UPDATE:
        case GDK_TOUCH_END:
        case GDK_TOUCH_CANCEL:
        case GDK_TOUCHPAD_SWIPE:
        case GDK_TOUCHPAD_PINCH:
            return true;
        default:
            return IsKey(event) || IsPointer(event);
    }
}

void Sort(GdkEvent* event, std::uint64_t place);

// Gives the input made during a fetch to the window, in the order it was
// made. An event that starts a fetch of its own holds the rest until that
// fetch has ended too.
void ReplayInputMadeDuringFetch() {
    InputOrder& order = Order();
    order.replayAsked = false;
    while (!order.duringFetch.empty()) {
        if (FetchWaitRunning()) {
            order.replayAsked = true;
            return WhenNoFetch(ReplayInputMadeDuringFetch);
        }
        HeldKey input = std::move(order.duringFetch.front());
        order.duringFetch.pop_front();
        Sort(input.event.get(), input.place);  // a handler may run here, and fetch
    }
}

// A busy pointer makes many moves while a fetch runs: a move that follows a
// move over the same window takes its place.
void KeepForAfterFetch(GdkEvent* event, std::uint64_t place) {
    InputOrder& order = Order();
    if (event->type == GDK_MOTION_NOTIFY && !order.duringFetch.empty()) {
        GdkEvent* last = order.duringFetch.back().event.get();
        if (last->type == GDK_MOTION_NOTIFY && last->any.window == event->any.window) {
            order.duringFetch.back().event = HeldEvent(gdk_event_copy(event));
            return;
        }
    }
    // A press the window manager held back comes after keys made later: by
    // their stamps, it goes before them again; within one millisecond, by
    // their places in the server's order.
    const guint32 stamp = gdk_event_get_time(event);
    auto at = order.duringFetch.end();
    while (stamp != GDK_CURRENT_TIME && at != order.duringFetch.begin()) {
        const HeldKey& previous = *std::prev(at);
        const guint32 before = gdk_event_get_time(previous.event.get());
        if (before == GDK_CURRENT_TIME) break;
        const bool madeBefore = StampedBefore(stamp, before) ||
                                (stamp == before && place && previous.place && place < previous.place);
        if (!madeBefore) break;
        --at;
    }
    order.duringFetch.insert(at, HeldKey{HeldEvent(gdk_event_copy(event)), place});
    if (!order.replayAsked) {
        order.replayAsked = true;
        WhenNoFetch(ReplayInputMadeDuringFetch);
    }
}

void DispatchInOrder(GdkEvent* event, gpointer) {
    // The input's place in the server's order is taken as it arrives: what is
    // not taken soon is forgotten.
    const std::uint64_t place = PlaceOf(*event);
    // While a fetch runs the window takes no input, and input that waited
    // goes before what comes after it.
    if (IsUsersInput(*event) && (FetchWaitRunning() || !Order().duringFetch.empty()))
        return KeepForAfterFetch(event, place);
    Sort(event, place);
}

void Sort(GdkEvent* event, std::uint64_t place) {
    InputOrder& order = Order();
    if (IsKey(*event)) {
        GdkWindow* main = MainWindowOnScreen();
        if (!order.heldKeys.empty()) return Hold(event, place);  // keys keep their own order
        if (ForMainWindow(*event, main) && AskDisplayServer(main) != PointerState::Settled) return Hold(event, place);
        return Dispatch(event);
    }
    // The pointer has come as far as this event: the keys made before it go first.
    if (IsPointer(*event) && !order.heldKeys.empty()) LetKeysGo(event, place);
    Dispatch(event);
}

}  // namespace

void KeepInputInOrder() {
#ifdef GDK_WINDOWING_X11
    ListenToServerInput();
#endif
    gdk_event_handler_set(DispatchInOrder, nullptr, nullptr);
}

void DropHeldInput() {
    InputOrder& order = Order();
    order.duringFetch.clear();
    order.replayAsked = false;
    if (order.check) g_source_remove(std::exchange(order.check, 0));
    order.queuedRounds = 0;
    order.heldKeys.clear();
    if (order.forget) g_source_remove(std::exchange(order.forget, 0));
    order.serverInputs.ClearAll();
}

}  // namespace vantelo
