#include "tests/support/input_taken.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <gdk/gdkx.h>

#include <stdexcept>

#include "base/fetch_in_progress.h"

namespace vantelo::test {
namespace {

struct Filter {
    InputTaken* counts;
    int inputExtension;
};

enum class Press { Neither, Button, Key };

// A press as the toolkit gets it: an XInput 2 device event (the toolkit asks
// for those), or a core one. The raw events the shell asks for to order its
// input are the whole desktop's, and the shell's own filter takes them first.
Press PressOf(const XEvent& x, int inputExtension) {
    if (x.type == ButtonPress) return Press::Button;
    if (x.type == KeyPress) return Press::Key;
    if (x.type != GenericEvent || x.xcookie.extension != inputExtension || !x.xcookie.data) return Press::Neither;
    const auto* device = static_cast<const XIDeviceEvent*>(x.xcookie.data);
    switch (x.xcookie.evtype) {
        case XI_ButtonPress: return Press::Button;
        case XI_KeyPress: return device->flags & XIKeyRepeat ? Press::Neither : Press::Key;
        default: return Press::Neither;
    }
}

GdkFilterReturn NotePress(GdkXEvent* native, GdkEvent*, gpointer data) {
    const Filter& filter = *static_cast<const Filter*>(data);
    const Press press = PressOf(*static_cast<const XEvent*>(native), filter.inputExtension);
    if (press != Press::Neither) filter.counts->Note(press == Press::Button, FetchWaitRunning());
    return GDK_FILTER_CONTINUE;
}

Filter& TheFilter() {
    static Filter filter{nullptr, -1};
    return filter;
}

}  // namespace

InputTaken::InputTaken() {
    GdkDisplay* gdk = gdk_display_get_default();
    if (!gdk || !GDK_IS_X11_DISPLAY(gdk)) throw std::logic_error("InputTaken: the shell has not started on X");
    Filter& filter = TheFilter();
    if (filter.counts) throw std::logic_error("InputTaken: one at a time");
    int event = 0, error = 0;
    XQueryExtension(GDK_DISPLAY_XDISPLAY(gdk), "XInputExtension", &filter.inputExtension, &event, &error);
    filter.counts = this;
    gdk_window_add_filter(nullptr, NotePress, &filter);
}

InputTaken::~InputTaken() {
    gdk_window_remove_filter(nullptr, NotePress, &TheFilter());
    TheFilter().counts = nullptr;
}

void InputTaken::Note(bool button, bool duringFetch) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++(button ? buttons_ : keys_);
        if (duringFetch) ++duringFetch_;
    }
    changed_.notify_all();
}

int InputTaken::buttons() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return buttons_;
}

int InputTaken::keys() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return keys_;
}

int InputTaken::duringFetch() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return duringFetch_;
}

bool InputTaken::WaitFor(int buttons, int keys, std::chrono::milliseconds limit) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return buttons_ >= buttons && keys_ >= keys; });
}

}  // namespace vantelo::test
