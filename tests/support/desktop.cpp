#include "tests/support/desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "window/shell.h"

namespace vantelo::test {
namespace {

struct Processes {
    pid_t xserver = 0;
    pid_t windowManager = 0;
    pid_t sessionBus = 0;
    std::string display;
    ~Processes() {
        for (pid_t pid : {windowManager, sessionBus, xserver}) {
            if (pid <= 0) continue;
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

Processes& Running() {
    static Processes processes;
    return processes;
}

// In a child just forked: ends it with the test, even one killed mid-run. The
// signal follows the thread that forked, so the desktop is started from the
// test's main thread, which lives as long as the test.
Display* InputDisplay() {
    static Display* display = XOpenDisplay(Running().display.c_str());
    return display;
}

bool WindowManagerReady(Display* d) {
    Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    bool ready = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &n, &after,
                                    &data) == Success &&
                 n == 1;
    if (data) XFree(data);
    return ready;
}

// How each window manager is started, as its desktop session starts it.
struct WindowManagerRun {
    WindowManager which;
    const char* name;
    std::vector<const char*> argv;
    bool sessionBus;  // it reads its settings over D-Bus (xfconf, GSettings, KDE's services)
    int readySeconds;
};

const WindowManagerRun& RunOf(WindowManager which) {
    static const std::vector<WindowManagerRun> runs = {
        {WindowManager::Openbox, "openbox", {"openbox", "--sm-disable"}, false, 5},
        {WindowManager::Xfwm4, "xfwm4", {"xfwm4", "--compositor=off", "--sm-client-disable"}, true, 10},
        {WindowManager::Metacity, "metacity", {"metacity", "--sm-disable", "--no-composite"}, true, 10},
        {WindowManager::Mutter, "mutter", {"mutter", "--x11", "--sm-disable"}, true, 20},
        {WindowManager::Fluxbox, "fluxbox", {"fluxbox"}, false, 10},
        {WindowManager::Icewm, "icewm", {"icewm"}, false, 10},
        {WindowManager::KWin, "kwin_x11", {"kwin_x11"}, true, 30},
    };
    for (const auto& run : runs)
        if (run.which == which) return run;
    throw std::logic_error("unknown window manager");
}

// A session bus of the desktop's own, started once DISPLAY names the X
// server, so that services it starts on demand find the display too.
pid_t StartSessionBus() {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    const std::string fd = "--print-address=" + std::to_string(fds[1]);
    ChildOptions options;
    options.output = "";
    options.endsWithTest = false;
    options.beforeStart = [&] { close(fds[0]); };
    const pid_t pid = StartChild({"dbus-daemon", "--session", "--nofork", "--nopidfile", fd}, options);
    close(fds[1]);
    std::string address;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') address += c;
    close(fds[0]);
    if (address.empty()) throw std::runtime_error("dbus-daemon did not start");
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    return pid;
}

}  // namespace

const char* NameOf(WindowManager wm) { return RunOf(wm).name; }

void StartDesktop(const DesktopOptions& options) {
    Processes& p = Running();
    if (p.xserver) return;
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    const std::string screen = std::to_string(options.width) + "x" + std::to_string(options.height) + "x24";
    const std::string fd = std::to_string(fds[1]);
    ChildOptions xserver;
    xserver.output = "";
    xserver.beforeStart = [&] { close(fds[0]); };
    p.xserver = StartChild({"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, xserver);
    close(fds[1]);
    char buffer[32] = {};
    ssize_t n = 0, got;
    while (n < 31 && (got = read(fds[0], buffer + n, 31 - n)) > 0) {
        n += got;
        if (buffer[n - 1] == '\n') break;
    }
    close(fds[0]);
    if (n <= 0) throw std::runtime_error("Xvfb did not start");
    p.display = ":" + std::string(buffer, buffer + n - (buffer[n - 1] == '\n' ? 1 : 0));
    setenv("DISPLAY", p.display.c_str(), 1);

    if (options.windowManager) {
        const WindowManagerRun& run = RunOf(options.which);
        if (run.sessionBus) p.sessionBus = StartSessionBus();
        ChildOptions manager;
        manager.beforeStart = [] {
            setenv("QT_QPA_PLATFORM", "xcb", 1);  // kwin: the X server, not a Wayland display
            setenv("KWIN_COMPOSE", "N", 1);       // kwin: no compositing without a GPU
        };
        std::vector<std::string> argv;
        for (const char* a : run.argv)
            if (a) argv.push_back(a);
        p.windowManager = StartChild(argv, manager);
        Display* d = InputDisplay();
        for (int i = 0; i < run.readySeconds * 100 && !WindowManagerReady(d); ++i) usleep(10'000);
        if (!WindowManagerReady(d)) throw std::runtime_error(std::string(run.name) + " did not start");
    }
}

void StartDesktopAndShell(const DesktopOptions& options) {
    StartDesktop(options);
    StartShell();
    if (!DisplayAvailable()) throw std::runtime_error("the toolkit could not open the display");
}

const std::string& DisplayName() { return Running().display; }

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return done();
        if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void PumpFor(std::chrono::milliseconds time) {
    PumpUntil([] { return false; }, time);
}

LayoutWatch::LayoutWatch(GtkWidget* widget)
    : widget_(GTK_WIDGET(g_object_ref(widget))),
      handler_(g_signal_connect_swapped(widget, "size-allocate", G_CALLBACK(+[](bool* laidOut) { *laidOut = true; }),
                                        &laidOut_)) {}

LayoutWatch::~LayoutWatch() {
    g_signal_handler_disconnect(widget_, handler_);
    g_object_unref(widget_);
}

// Read between two turns of the loop, once the layout that set it has ended:
// the widget's parents, allocated around it, and its own clip are in place too.
bool LayoutWatch::WaitUntilLaidOut(std::chrono::milliseconds limit) {
    return PumpUntil([this] { return laidOut_; }, limit);
}

void WaitUntilNoButtonIsDown(Display* d);

namespace {

// A key of no meaning, put on the toolkit's queue for a window of the test's
// own. The program holds a key back behind every key it is already holding,
// so once this one is handled, so are all of those.
constexpr guint16 kMarkerKeycode = 0;

// The toolkit shows every key to its snoopers as it dispatches it, before it
// looks for a widget to take it: the marker's window is never mapped, and so
// takes no key itself.
gint NoteMarker(GtkWidget*, GdkEventKey* event, gpointer seen) {
    if (event->type == GDK_KEY_PRESS && event->keyval == GDK_KEY_VoidSymbol &&
        event->hardware_keycode == kMarkerKeycode && event->send_event)
        *static_cast<bool*>(seen) = true;
    return FALSE;
}

}  // namespace

void WaitForKeysHeldBack() {
    // Only a process whose toolkit runs holds keys back (the launcher's own
    // process, or a test that started the shell).
    if (!gdk_display_get_default()) return;
    static GtkWidget* target = [] {
        GtkWidget* window = gtk_window_new(GTK_WINDOW_POPUP);
        gtk_widget_realize(window);
        return window;
    }();
    static bool seen = false;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    static const guint snooper = gtk_key_snooper_install(NoteMarker, &seen);
    G_GNUC_END_IGNORE_DEPRECATIONS(void) snooper;
    seen = false;
    GdkEvent* marker = gdk_event_new(GDK_KEY_PRESS);
    marker->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(target)));
    marker->key.send_event = TRUE;
    marker->key.time = GDK_CURRENT_TIME;
    marker->key.keyval = GDK_KEY_VoidSymbol;
    marker->key.hardware_keycode = kMarkerKeycode;
    gdk_event_set_device(marker, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
    gdk_event_put(marker);
    gdk_event_free(marker);
    PumpUntil([] { return seen; }, std::chrono::seconds(5));
}

void SyncInput() {
    XSync(InputDisplay(), False);
    // A click is through the window manager once its release is taken.
    WaitUntilNoButtonIsDown(InputDisplay());
    GdkDisplay* gdk = gdk_display_get_default();
    if (gdk) gdk_display_sync(gdk);
    // Everything the server sent is read now; it is handled once nothing waits,
    // neither in the toolkit's queue nor among the keys the program holds back
    // for a press still on its way.
    PumpUntil([] { return !gdk_events_pending(); }, std::chrono::seconds(5));
    WaitForKeysHeldBack();
    PumpFor(std::chrono::milliseconds(30));
}

void PressKey(guint keyval, guint modifiers) {
    Display* d = InputDisplay();
    auto key = [&](KeySym sym, bool down) { XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), down, CurrentTime); };
    if (modifiers & GDK_CONTROL_MASK) key(XK_Control_L, true);
    if (modifiers & GDK_MOD1_MASK) key(XK_Alt_L, true);
    if (modifiers & GDK_SHIFT_MASK) key(XK_Shift_L, true);
    key(keyval, true);
    key(keyval, false);
    if (modifiers & GDK_SHIFT_MASK) key(XK_Shift_L, false);
    if (modifiers & GDK_MOD1_MASK) key(XK_Alt_L, false);
    if (modifiers & GDK_CONTROL_MASK) key(XK_Control_L, false);
    XFlush(d);
    SyncInput();
}

void TypeText(const std::string& text) {
    for (char c : text) {
        const bool upper = c >= 'A' && c <= 'Z';
        PressKey(upper ? static_cast<guint>(c - 'A' + 'a') : static_cast<guint>(static_cast<unsigned char>(c)),
                 upper ? GDK_SHIFT_MASK : 0);
    }
}

void SetKey(guint keyval, bool down) {
    Display* d = InputDisplay();
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, keyval), down, CurrentTime);
    XFlush(d);
    SyncInput();
}

void ClickAt(int x, int y) {
    Display* d = InputDisplay();
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XFlush(d);
    SyncInput();
}

GdkPoint CentreOf(GtkWidget* widget) {
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
    if (gtk_widget_get_has_window(widget)) a.x = a.y = 0;
    return GdkPoint{x + a.x + a.width / 2, y + a.y + a.height / 2};
}

void ClickWidget(GtkWidget* widget) {
    const GdkPoint p = CentreOf(widget);
    ClickAt(p.x, p.y);
}

// A window manager that raises windows on a click takes each press first and
// holds the pointer until it hands the press on; the server then gives the press
// the pointer's position at that moment. A hand moving on before that would move
// the press with it, so the next move waits until the last click is through.
void WaitUntilNoButtonIsDown(Display* d) {
    for (int i = 0; i < 2500; ++i) {
        Window root, child;
        int rx, ry, x, y;
        unsigned int mask = 0;
        XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rx, &ry, &x, &y, &mask);
        if (!(mask & (Button1Mask | Button2Mask | Button3Mask))) return;
        usleep(2'000);
    }
}

namespace {

void SendClick(Display* d, GdkPoint p) {
    WaitUntilNoButtonIsDown(d);
    XTestFakeMotionEvent(d, -1, p.x, p.y, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XFlush(d);
}

void SendKey(Display* d, guint keyval, int holdMs, guint modifiers) {
    auto modifier = [&](guint mask, KeySym sym, bool down) {
        if (modifiers & mask) XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), down, CurrentTime);
    };
    modifier(GDK_CONTROL_MASK, XK_Control_L, true);
    modifier(GDK_MOD1_MASK, XK_Alt_L, true);
    modifier(GDK_SHIFT_MASK, XK_Shift_L, true);
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, keyval), True, CurrentTime);
    XFlush(d);
    if (holdMs > 0) usleep(static_cast<useconds_t>(holdMs) * 1000);
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, keyval), False, CurrentTime);
    modifier(GDK_SHIFT_MASK, XK_Shift_L, false);
    modifier(GDK_MOD1_MASK, XK_Alt_L, false);
    modifier(GDK_CONTROL_MASK, XK_Control_L, false);
    XFlush(d);
}

}  // namespace

void QueueClickOn(GtkWidget* widget) { SendClick(InputDisplay(), CentreOf(widget)); }

void QueueKey(guint keyval, int holdMs, guint modifiers) { SendKey(InputDisplay(), keyval, holdMs, modifiers); }

Hand::Hand() : display_(XOpenDisplay(DisplayName().c_str())) {
    if (!display_) throw std::runtime_error("a hand's connection to the X server");
}

Hand::~Hand() { XCloseDisplay(display_); }

void Hand::Click(GdkPoint point) { SendClick(display_, point); }

void Hand::Key(guint keyval, int holdMs) { SendKey(display_, keyval, holdMs, 0); }

GdkRectangle OuterRectangle(GtkWidget* window) {
    GdkRectangle r{};
    gdk_window_get_frame_extents(gtk_widget_get_window(window), &r);
    return r;
}

bool MappedAndFramed(GtkWidget* window) {
    if (!gtk_widget_get_mapped(window)) return false;
    GdkWindow* gdk = gtk_widget_get_window(window);
    if (!gdk_window_is_viewable(gdk)) return false;
    GdkRectangle r = OuterRectangle(window);
    return r.width > 0;
}

}  // namespace vantelo::test

namespace vantelo::test {

void WaitUntilSettled(GtkWidget* window) {
    PumpUntil([&] { return MappedAndFramed(window); });
    PumpUntil([&] { return gtk_window_is_active(GTK_WINDOW(window)); }, std::chrono::seconds(3));
    GdkRectangle last = OuterRectangle(window);
    int still = 0;
    PumpUntil(
        [&] {
            const GdkRectangle now = OuterRectangle(window);
            still = (now.x == last.x && now.y == last.y && now.width == last.width && now.height == last.height)
                        ? still + 1
                        : 0;
            last = now;
            PumpFor(std::chrono::milliseconds(20));
            return still >= 5;
        },
        std::chrono::seconds(5));
}

}  // namespace vantelo::test
