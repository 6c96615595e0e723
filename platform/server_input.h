#pragma once
// The display server's own word on the user's input, for keeping it in the
// order the user made it (window/input_order.h): where each key and button
// stands in the order the server took them, and whether a press inside a
// window is still held back on its way to it. Measured per platform: the
// X server's raw input (server_input_x11.cpp); any other display tells nothing,
// and input there goes in the order it comes.
#include <gtk/gtk.h>

#include <cstdint>
#include <memory>

namespace vantelo {

enum class PointerState {
    Settled,        // no press inside the window is on its way
    PressOnTheWay,  // a button is down inside the window and its press has not come yet
    Unknown,        // input that came before the answer is still queued: ask again once it is handled
};

// The pointer buttons 1 to 3 as bits, for the presses a window has been given.
inline unsigned ButtonBit(guint button) { return button >= 1 && button <= 3 ? 1u << (button - 1) : 0u; }

class ServerInput {
public:
    virtual ~ServerInput() = default;
    // The event's place in the server's order, taken off the list; 0 when it
    // is not known (it came more than a second after the server took it, it
    // was made up, or the display tells no order).
    virtual std::uint64_t TakePlaceOf(const GdkEvent&) { return 0; }
    // Whether a pointer button is down inside `window` whose press the window
    // has not been given yet. `given` holds the buttons whose press the window
    // was given and whose release not yet; a release that went elsewhere is
    // taken off it. With `waitForQueued`, input queued before the answer makes
    // it Unknown.
    virtual PointerState PressOnItsWay(GdkWindow* /*window*/, unsigned* /*given*/, bool /*waitForQueued*/) {
        return PointerState::Settled;
    }
    // Forgets all it keeps of the server's input (at the end of the run).
    virtual void Forget() {}
};

// Listens to the input of the display the toolkit opened; after the toolkit started.
std::unique_ptr<ServerInput> ListenToServerInput();

std::unique_ptr<ServerInput> NewX11ServerInput();  // nullptr where there is no X display

}  // namespace vantelo
