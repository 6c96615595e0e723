#pragma once
// A private X server (Xvfb) for one test process, with or without a real window
// manager (openbox unless another is chosen), and the means to drive it as a user would: real key and
// pointer events through XTEST, and waiting on the toolkit's main loop.
#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <string>

struct _XDisplay;  // Xlib's Display

namespace vantelo::test {

// The window managers Linux desktops run, each started as its desktop starts
// it, with what it needs under Xvfb (a session bus, settings).
enum class WindowManager { Openbox, Xfwm4, Metacity, Mutter, Fluxbox, Icewm, KWin };
const char* NameOf(WindowManager wm);

struct DesktopOptions {
    int width = 1024;
    int height = 768;
    bool windowManager = true;
    WindowManager which = WindowManager::Openbox;
};

// Starts the X server (and window manager) once per process and points DISPLAY
// at it; the program's shell is not started here.
void StartDesktop(const DesktopOptions& options = {});
// StartDesktop, then the shell's start-up (the toolkit opens the display).
void StartDesktopAndShell(const DesktopOptions& options = {});
const std::string& DisplayName();

// Runs the main loop until `done` or the time is up; returns `done()`.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));
void PumpFor(std::chrono::milliseconds time);

// Watches the toolkit lay a widget out (its size-allocate), from the moment
// it is made: made before a change that asks for a new layout (a new text),
// it tells when the widget has been laid out for that change. Only then has
// the widget the room the toolkit gives it for it; a wait of some
// milliseconds may end before, on a busy machine.
class LayoutWatch {
public:
    explicit LayoutWatch(GtkWidget* widget);
    ~LayoutWatch();
    LayoutWatch(const LayoutWatch&) = delete;
    LayoutWatch& operator=(const LayoutWatch&) = delete;
    // Runs the loop until the widget has been laid out since the watch was
    // made, `limit` at most; whether it was.
    bool WaitUntilLaidOut(std::chrono::milliseconds limit = std::chrono::seconds(10));

private:
    GtkWidget* widget_;
    gulong handler_;
    bool laidOut_ = false;
};

// Real input, as the X server sees it from a keyboard and a mouse.
void PressKey(guint keyval, guint modifiers = 0);  // GDK_SHIFT_MASK, GDK_CONTROL_MASK, GDK_MOD1_MASK
// Types letters, digits and spaces, key by key.
void TypeText(const std::string& text);
// One key going down or coming up, alone; waits until the program has read it.
void SetKey(guint keyval, bool down);
void ClickAt(int rootX, int rootY);
void ClickWidget(GtkWidget* widget);
// A click sent to the X server without waiting for the program to read it: it
// queues behind whatever the program is doing.
void QueueClickOn(GtkWidget* widget);
// Where a click on the middle of `widget` lands, in root coordinates.
GdkPoint CentreOf(GtkWidget* widget);
// A key pressed, held for `holdMs` and released, likewise without waiting;
// with `modifiers` held around it.
void QueueKey(guint keyval, int holdMs = 0, guint modifiers = 0);

// A user's hand for a thread of the test's own, with a connection to the X
// server of its own: what it does reaches the program while the main thread
// runs the loop, whatever the program is doing then. It touches no toolkit;
// made, used and dropped on that one thread.
class Hand {
public:
    Hand();
    ~Hand();
    Hand(const Hand&) = delete;
    Hand& operator=(const Hand&) = delete;
    // A click at a point of the screen, once the last click is through the
    // window manager.
    void Click(GdkPoint point);
    // A key pressed, held for `holdMs` and released.
    void Key(guint keyval, int holdMs = 0);

private:
    ::_XDisplay* display_;
};

// Waits until the X server has every event sent so far and GTK has read them.
void SyncInput();
// Waits until the keys the program holds back (for a click still on its way
// to it) have been handled.
void WaitForKeysHeldBack();

// The outer rectangle (frame included) of a mapped top-level window.
GdkRectangle OuterRectangle(GtkWidget* window);
// Whether the window is mapped and the window manager has put its frame on.
bool MappedAndFramed(GtkWidget* window);
// Waits until the window is mapped, framed, active, and has stopped moving.
void WaitUntilSettled(GtkWidget* window);

}  // namespace vantelo::test
