#pragma once
// Input reaches MainWindow in the order the user made it.
//
// A window manager that focuses and raises a window on a click takes the press
// of a pointer button first, with a synchronous grab: the display server holds
// back everything the pointer does from then on until the manager has seen the
// press and handed it on. Keys are not held back, so on a busy machine a key
// made after a click reaches the program before the click does, and Space or an
// access key acts on the button that had the focus before the click. The shell
// therefore dispatches every event itself: a key for MainWindow waits while a
// press inside the window is still on its way, and goes out before the first
// pointer event stamped later than the key. The display server's own order
// (platform/server_input.h) tells apart inputs stamped with one millisecond.
//
// While a fetch runs the window takes no input: what the user makes meanwhile
// is kept, in the order it was made, and handed to the window once the fetch
// has ended.
#include <gtk/gtk.h>

#include <cstdint>
#include <deque>
#include <memory>

#include "platform/server_input.h"

namespace vantelo {

class InputOrder {
public:
    // Makes the toolkit's events go through the ordering; after the toolkit
    // started. One per process: it lives as long as the process does.
    InputOrder();
    InputOrder(const InputOrder&) = delete;
    InputOrder& operator=(const InputOrder&) = delete;

    // The top-level window whose keys wait for its presses (MainWindow); none
    // once it is gone.
    void Watch(GtkWidget* window) { window_ = window; }
    // Drops what is still waiting, and what is kept of the server's input (at
    // the end of the run).
    void Drop();

private:
    struct EventFree {
        void operator()(GdkEvent* event) const { gdk_event_free(event); }
    };
    struct Kept {
        std::unique_ptr<GdkEvent, EventFree> event;
        std::uint64_t place;  // in the server's order; 0: not known
    };

    static void OnEvent(GdkEvent* event, gpointer self);
    static gboolean LookAgain(gpointer self);
    GdkWindow* WindowOnScreen() const;
    PointerState AskDisplayServer(GdkWindow* window, bool waitForQueued = true);
    void Dispatch(GdkEvent* event);
    void LetKeysGo(const GdkEvent* pointer = nullptr, std::uint64_t pointerPlace = 0);
    void Hold(GdkEvent* key, std::uint64_t place);
    void Sort(GdkEvent* event, std::uint64_t place);
    void KeepForAfterFetch(GdkEvent* event, std::uint64_t place);
    void ReplayInputMadeDuringFetch();

    std::unique_ptr<ServerInput> server_;
    GtkWidget* window_ = nullptr;
    std::deque<Kept> duringFetch_;  // the user's input made while a fetch ran, in order
    bool replayAsked_ = false;
    std::deque<Kept> heldKeys_;  // in the order they came
    unsigned buttonsDown_ = 0;   // the pointer buttons whose press was dispatched and release not yet
    guint check_ = 0;            // the source that looks again while keys wait
    int queuedRounds_ = 0;       // looks in a row that found other events queued
};

}  // namespace vantelo
