#include "window/input_order.h"

#include <iterator>
#include <utility>

#include "base/fetch_in_progress.h"

namespace vantelo {
namespace {

// A busy window (a page that paints, a video) always has events on their way,
// so the wait for what is queued is bounded: after this many looks (a few
// milliseconds each) only a press still held back keeps the keys waiting.
constexpr int kMostQueuedRounds = 25;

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
        case GDK_SCROLL: return true;
        default: return false;
    }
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
        case GDK_TOUCHPAD_PINCH: return true;
        default: return IsKey(event) || IsPointer(event);
    }
}

bool ForWindow(const GdkEvent& event, GdkWindow* window) {
    return window && event.any.window && gdk_window_get_toplevel(event.any.window) == window;
}

// Whether the pointer's event is stamped with the moment the user made it. A
// crossing is stamped with the last input the X server had when it made the
// crossing: where a grab's end made it (a window manager's hold on a press, let
// go), that may be a key made after the press the hold kept back, which comes
// behind the crossing. A crossing the hand made comes with its move, which
// tells the same and is stamped right.
bool StampedByTheUser(const GdkEvent& pointer) {
    return pointer.type != GDK_ENTER_NOTIFY && pointer.type != GDK_LEAVE_NOTIFY;
}

// Whether the waiting key came from the user before the pointer event.
bool KeyCameFirst(const GdkEvent& key, std::uint64_t keyPlace, const GdkEvent& pointer, std::uint64_t pointerPlace) {
    const guint32 keyStamp = gdk_event_get_time(&key), pointerStamp = gdk_event_get_time(&pointer);
    if (keyStamp != pointerStamp) return StampedBefore(keyStamp, pointerStamp);
    return keyPlace && pointerPlace && keyPlace < pointerPlace;
}

}  // namespace

InputOrder::InputOrder() : server_(ListenToServerInput()) { gdk_event_handler_set(OnEvent, this, nullptr); }

GdkWindow* InputOrder::WindowOnScreen() const {
    if (!window_ || !gtk_widget_get_realized(window_)) return nullptr;
    return gtk_widget_get_window(window_);
}

PointerState InputOrder::AskDisplayServer(GdkWindow* window, bool waitForQueued) {
    return server_->PressOnItsWay(window, &buttonsDown_, waitForQueued);
}

void InputOrder::Dispatch(GdkEvent* event) {
    if (event->type == GDK_BUTTON_PRESS) buttonsDown_ |= ButtonBit(event->button.button);
    if (event->type == GDK_BUTTON_RELEASE) buttonsDown_ &= ~ButtonBit(event->button.button);
    gtk_main_do_event(event);
}

// Lets the waiting keys go: all of them, or those that came before `pointer`.
void InputOrder::LetKeysGo(const GdkEvent* pointer, std::uint64_t pointerPlace) {
    while (!heldKeys_.empty()) {
        const Kept& key = heldKeys_.front();
        if (pointer && !KeyCameFirst(*key.event, key.place, *pointer, pointerPlace)) break;
        Kept going = std::move(heldKeys_.front());
        heldKeys_.pop_front();
        Dispatch(going.event.get());  // a handler may run here, and the window may go
    }
}

gboolean InputOrder::LookAgain(gpointer data) {
    auto& self = *static_cast<InputOrder*>(data);
    if (self.heldKeys_.empty()) {
        self.check_ = 0;
        return G_SOURCE_REMOVE;
    }
    if (GdkWindow* window = self.WindowOnScreen()) {
        const bool waitForQueued = self.queuedRounds_ < kMostQueuedRounds;
        const PointerState state = self.AskDisplayServer(window, waitForQueued);
        if (state == PointerState::Unknown) ++self.queuedRounds_;
        if (state != PointerState::Settled) return G_SOURCE_CONTINUE;
    }
    self.check_ = 0;
    self.queuedRounds_ = 0;
    self.LetKeysGo();
    return G_SOURCE_REMOVE;
}

void InputOrder::Hold(GdkEvent* key, std::uint64_t place) {
    heldKeys_.push_back(Kept{{gdk_event_copy(key), {}}, place});
    // Below the events' own priority: whatever has arrived is dispatched first.
    if (!check_) check_ = g_timeout_add_full(G_PRIORITY_LOW, 2, LookAgain, this, nullptr);
}

// Gives the input made during a fetch to the window, in the order it was
// made. An event that starts a fetch of its own holds the rest until that
// fetch has ended too.
void InputOrder::ReplayInputMadeDuringFetch() {
    replayAsked_ = false;
    g_debug("%zu inputs made during a fetch go to the window", duringFetch_.size());
    while (!duringFetch_.empty()) {
        if (FetchWaitRunning()) {
            replayAsked_ = true;
            return WhenNoFetch([this] { ReplayInputMadeDuringFetch(); });
        }
        Kept input = std::move(duringFetch_.front());
        duringFetch_.pop_front();
        Sort(input.event.get(), input.place);  // a handler may run here, and fetch
    }
}

// A busy pointer makes many moves while a fetch runs: a move that follows a
// move over the same window takes its place.
void InputOrder::KeepForAfterFetch(GdkEvent* event, std::uint64_t place) {
    if (event->type == GDK_MOTION_NOTIFY && !duringFetch_.empty()) {
        GdkEvent* last = duringFetch_.back().event.get();
        if (last->type == GDK_MOTION_NOTIFY && last->any.window == event->any.window) {
            duringFetch_.back().event.reset(gdk_event_copy(event));
            return;
        }
    }
    // A press the window manager held back comes after keys made later: by
    // their stamps, it goes before them again; within one millisecond, by
    // their places in the server's order.
    const guint32 stamp = gdk_event_get_time(event);
    auto at = duringFetch_.end();
    while (stamp != GDK_CURRENT_TIME && at != duringFetch_.begin()) {
        const Kept& previous = *std::prev(at);
        const guint32 before = gdk_event_get_time(previous.event.get());
        if (before == GDK_CURRENT_TIME) break;
        const bool madeBefore = StampedBefore(stamp, before) ||
                                (stamp == before && place && previous.place && place < previous.place);
        if (!madeBefore) break;
        --at;
    }
    duringFetch_.insert(at, Kept{{gdk_event_copy(event), {}}, place});
    if (!replayAsked_) {
        replayAsked_ = true;
        WhenNoFetch([this] { ReplayInputMadeDuringFetch(); });
    }
}

void InputOrder::OnEvent(GdkEvent* event, gpointer data) {
    auto& self = *static_cast<InputOrder*>(data);
    // The input's place in the server's order is taken as it arrives: what is
    // not taken soon is forgotten.
    const std::uint64_t place = self.server_->TakePlaceOf(*event);
    // While a fetch runs the window takes no input, and input that waited
    // goes before what comes after it.
    if (IsUsersInput(*event) && (FetchWaitRunning() || !self.duringFetch_.empty()))
        return self.KeepForAfterFetch(event, place);
    self.Sort(event, place);
}

void InputOrder::Sort(GdkEvent* event, std::uint64_t place) {
    if (IsKey(*event)) {
        if (!heldKeys_.empty()) return Hold(event, place);  // keys keep their own order
        GdkWindow* window = WindowOnScreen();
        if (ForWindow(*event, window) && AskDisplayServer(window) != PointerState::Settled) return Hold(event, place);
        return Dispatch(event);
    }
    // The pointer has come as far as this event: the keys made before it go first.
    if (IsPointer(*event) && StampedByTheUser(*event) && !heldKeys_.empty()) LetKeysGo(event, place);
    Dispatch(event);
}

void InputOrder::Drop() {
    duringFetch_.clear();
    replayAsked_ = false;
    if (check_) g_source_remove(std::exchange(check_, 0));
    queuedRounds_ = 0;
    heldKeys_.clear();
    server_->Forget();
}

}  // namespace vantelo
