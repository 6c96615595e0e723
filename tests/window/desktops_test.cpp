// MainWindow under the window managers Linux desktops run, one process each:
// its outer rectangle and client area as the X server has them (each row of
// the table in docs/window-and-desktops.md), every control inside the client
// area, full screen (the page's and the window manager's) and back, and no
// maximise.
#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "app/main_window_description.h"
#include "tests/support/content_server.h"
#include "tests/support/controls.h"
#include "tests/support/desktop.h"
#include "tests/support/page.h"
#include "window/client_area.h"
#include "window/controls.h"
#include "window/main_window.h"
#include "window/shell.h"

namespace vantelo::test {
namespace {

struct Frame {
    int left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const Frame&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Frame& f) {
    return os << f.left << ", " << f.right << ", " << f.top << ", " << f.bottom;
}

struct WindowOnScreen {
    GdkRectangle outer{};   // device pixels, frame included
    GdkRectangle client{};  // device pixels
    Frame frame;
    bool operator==(const WindowOnScreen& o) const {
        return gdk_rectangle_equal(&outer, &o.outer) && gdk_rectangle_equal(&client, &o.client);
    }
};

std::string Str(const GdkRectangle& r) {
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) + "+" +
           std::to_string(r.y);
}

Display* XOf(GtkWidget* window) { return GDK_WINDOW_XDISPLAY(gtk_widget_get_window(window)); }
Window XidOf(GtkWidget* window) { return GDK_WINDOW_XID(gtk_widget_get_window(window)); }

Frame FrameOf(GtkWidget* window) {
    Display* d = XOf(window);
    Atom type;
    int format;
    unsigned long n = 0, after;
    unsigned char* data = nullptr;
    Frame f;
    if (XGetWindowProperty(d, XidOf(window), XInternAtom(d, "_NET_FRAME_EXTENTS", False), 0, 4, False, XA_CARDINAL,
                           &type, &format, &n, &after, &data) == Success &&
        n == 4) {
        const auto* v = reinterpret_cast<const long*>(data);
        f = Frame{int(v[0]), int(v[1]), int(v[2]), int(v[3])};
    }
    if (data) XFree(data);
    return f;
}

// What the X server says, not what the toolkit believes.
WindowOnScreen Measure(GtkWidget* window) {
    Display* d = XOf(window);
    const Window xid = XidOf(window);
    XSync(d, False);
    XWindowAttributes a{};
    XGetWindowAttributes(d, xid, &a);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(d, xid, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    WindowOnScreen w;
    w.frame = FrameOf(window);
    w.client = GdkRectangle{x, y, a.width, a.height};
    w.outer = GdkRectangle{x - w.frame.left, y - w.frame.top, a.width + w.frame.left + w.frame.right,
                           a.height + w.frame.top + w.frame.bottom};
    return w;
}

std::vector<std::string> Atoms(GtkWidget* window, const char* property) {
    Display* d = XOf(window);
    Atom type;
    int format;
    unsigned long n = 0, after;
    unsigned char* data = nullptr;
    std::vector<std::string> names;
    if (XGetWindowProperty(d, XidOf(window), XInternAtom(d, property, False), 0, 64, False, XA_ATOM, &type, &format, &n,
                           &after, &data) == Success &&
        data) {
        for (unsigned long i = 0; i < n; ++i) {
            char* name = XGetAtomName(d, reinterpret_cast<Atom*>(data)[i]);
            names.emplace_back(name);
            XFree(name);
        }
    }
    if (data) XFree(data);
    return names;
}

bool Has(const std::vector<std::string>& list, const char* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// What wmctrl -b add|remove,STATE[,STATE] sends.
void AskForState(GtkWidget* window, bool add, const char* state, const char* second = nullptr) {
    Display* d = XOf(window);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = XidOf(window);
    e.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = add ? 1 : 0;
    e.xclient.data.l[1] = long(XInternAtom(d, state, False));
    e.xclient.data.l[2] = second ? long(XInternAtom(d, second, False)) : 0;
    e.xclient.data.l[3] = 2;  // from a pager or a tool, as wmctrl says
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(d);
}

// Asks the window manager to maximise the window, as a pager or its own key
// does, and waits until it has handled the request, however long it takes:
// refused it, or maximised the window, which the launcher then undoes. A
// window manager handles the messages of a client in the order the X server
// passes them on, and changes a window's _NET_WM_STATE as it handles each, so
// once it has answered a second message sent behind the first (keep the
// window above: harmless, and taken back) the maximise, if it was made, is
// in _NET_WM_STATE too: no maximise is left to come late, and one made is
// the launcher's to undo.
void AskToMaximiseAndWaitForTheAnswer(GtkWidget* window) {
    AskForState(window, true, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
    AskForState(window, true, "_NET_WM_STATE_ABOVE");
    const auto above = [&] { return Has(Atoms(window, "_NET_WM_STATE"), "_NET_WM_STATE_ABOVE"); };
    ASSERT_TRUE(PumpUntil(above, std::chrono::seconds(20))) << "the window manager never answered";
    AskForState(window, false, "_NET_WM_STATE_ABOVE");
    ASSERT_TRUE(PumpUntil([&] { return !above(); }, std::chrono::seconds(20))) << "the window is still kept above";
}

bool FullScreen(GtkWidget* window) {
    return gdk_window_get_state(gtk_widget_get_window(window)) & GDK_WINDOW_STATE_FULLSCREEN;
}

// A row of the table in docs/window-and-desktops.md ("Window managers"):
// what each window manager gives on Xvfb 1024 × 768.
struct Desktop {
    WindowManager wm;
    Frame frame;         // as the window manager announces it
    GdkRectangle outer;  // frame included
    int clientWidth, clientHeight;
    bool allowsFullScreen;  // asked of the window manager, for a window of fixed size
};
void PrintTo(const Desktop& d, std::ostream* os) { *os << NameOf(d.wm); }

class UnderWindowManager : public ::testing::TestWithParam<Desktop> {};

TEST_P(UnderWindowManager, WholeCentredFullScreenAndBackNotMaximisable) {
    const Desktop& desktop = GetParam();
    ContentServer server;
    server.Put("/index.html", "<!DOCTYPE html><html><head><meta charset=utf-8><title>Home</title></head><body>"
                              "<div onclick='this.requestFullscreen()' style='position:fixed;left:0;top:0;width:100%;"
                              "height:100%'>video</div></body></html>");
    server.Start();
    StartDesktopAndShell({1024, 768, true, desktop.wm});
    LoadWindow(MainWindowDescription());
    GtkWidget* window = CurrentWindow()->window();
    WaitUntilSettled(window);
    ASSERT_TRUE(WaitForTitle(BoxView(), "Home"));

    // The outer rectangle: 752 × 486, or grown by what the frame takes past
    // 736 × 451, centred for its real size; the frame as announced. A window
    // manager that announces its frame only after the window shows (kwin on a
    // busy machine) sees the window grow and move a moment later.
    const auto expected = [](const WindowOnScreen& m) {
        const Frame& f = m.frame;
        const int w = std::max(752 - f.left - f.right, 736), h = std::max(486 - f.top - f.bottom, 451);
        return m.client.width == w && m.client.height == h && m.outer.x == (1024 - (w + f.left + f.right)) / 2 &&
               m.outer.y == (768 - (h + f.top + f.bottom)) / 2;
    };
    // The toolkit lays the client area out once the X server has told it the
    // window's new size: both are waited for.
    const auto laidOut = [&] {
        GtkAllocation a;
        gtk_widget_get_allocation(CurrentWindow()->clientArea(), &a);
        const WindowOnScreen m = Measure(window);
        return expected(m) && a.width == m.client.width && a.height == m.client.height;
    };
    PumpUntil(laidOut, std::chrono::seconds(5));
    const WindowOnScreen placed = Measure(window);
    const Frame& f = placed.frame;
    const int clientWidth = std::max(752 - f.left - f.right, 736);
    const int clientHeight = std::max(486 - f.top - f.bottom, 451);
    const int outerWidth = clientWidth + f.left + f.right, outerHeight = clientHeight + f.top + f.bottom;
    std::printf("%s: frame %d,%d,%d,%d outer %dx%d+%d+%d client %dx%d\n", NameOf(desktop.wm), f.left, f.right, f.top,
                f.bottom, placed.outer.width, placed.outer.height, placed.outer.x, placed.outer.y, placed.client.width,
                placed.client.height);
    EXPECT_GT(f.top, 0) << "a title bar";
    EXPECT_EQ(placed.client.width, clientWidth);
    EXPECT_EQ(placed.client.height, clientHeight);
    EXPECT_EQ(placed.outer.x, (1024 - outerWidth) / 2);
    EXPECT_EQ(placed.outer.y, (768 - outerHeight) / 2);
    // The row of the table.
    EXPECT_EQ(f, desktop.frame);
    EXPECT_EQ(Str(placed.outer), Str(desktop.outer));
    EXPECT_EQ(placed.client.width, desktop.clientWidth);
    EXPECT_EQ(placed.client.height, desktop.clientHeight);

    // Every control but the BrowserBox (whose overhang is clipped) lies inside
    // the client area, and the client area is the whole client window.
    GtkAllocation area;
    gtk_widget_get_allocation(CurrentWindow()->clientArea(), &area);
    EXPECT_EQ(area.width, placed.client.width);
    EXPECT_EQ(area.height, placed.client.height);
    for (auto& control : CurrentWindow()->controls()) {
        if (control->record->kind == ControlKind::HtmlViewer) continue;
        GtkAllocation a;
        gtk_widget_get_allocation(control->widget, &a);
        EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.width <= area.width && a.y + a.height <= area.height)
            << control->record->name << " at " << a.x << "," << a.y << " " << a.width << "x" << a.height;
    }

    // Not maximisable: not offered, and undone at once where the window
    // manager maximises anyway.
    EXPECT_FALSE(Has(Atoms(window, "_NET_WM_ALLOWED_ACTIONS"), "_NET_WM_ACTION_MAXIMIZE_HORZ"));
    const auto placedAndNotMaximised = [&] {
        return Measure(window) == placed && !Has(Atoms(window, "_NET_WM_STATE"), "_NET_WM_STATE_MAXIMIZED_VERT") &&
               !Has(Atoms(window, "_NET_WM_STATE"), "_NET_WM_STATE_MAXIMIZED_HORZ");
    };
    ASSERT_NO_FATAL_FAILURE(AskToMaximiseAndWaitForTheAnswer(window));
    EXPECT_TRUE(PumpUntil(placedAndNotMaximised, std::chrono::seconds(1)))
        << Str(Measure(window).outer) << ", maximised vertically "
        << Has(Atoms(window, "_NET_WM_STATE"), "_NET_WM_STATE_MAXIMIZED_VERT");

    // A page's full screen fills the monitor, and Esc gives the window back
    // exactly as it was within a second.
    ClickWidget(BrowserBox().widget);
    ASSERT_TRUE(
        PumpUntil([&] { return FullScreen(window) && Measure(window).client.width == 1024; }, std::chrono::seconds(5)))
        << "full screen state " << FullScreen(window) << " client " << Str(Measure(window).client);
    const WindowOnScreen full = Measure(window);
    EXPECT_EQ(full.client.x, 0);
    EXPECT_EQ(full.client.y, 0);
    EXPECT_EQ(full.client.width, 1024);
    EXPECT_EQ(full.client.height, 768);
    PumpUntil(
        [&] {
            GtkAllocation a;
            gtk_widget_get_allocation(BrowserBox().widget, &a);
            return a.width == 1024 && a.height == 768;
        },
        std::chrono::seconds(2));
    GtkAllocation box;
    gtk_widget_get_allocation(BrowserBox().widget, &box);
    EXPECT_EQ(box.width, 1024);
    EXPECT_EQ(box.height, 768);

    PressKey(GDK_KEY_Escape);
    const auto left = std::chrono::steady_clock::now();
    const bool back =
        PumpUntil([&] { return !FullScreen(window) && Measure(window) == placed; }, std::chrono::seconds(1));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - left);
    EXPECT_TRUE(back) << "after " << took.count() << " ms: outer " << Str(Measure(window).outer) << " client "
                      << Str(Measure(window).client) << ", was " << Str(placed.outer) << " " << Str(placed.client);
    // And it stays there.
    PumpFor(std::chrono::milliseconds(500));
    EXPECT_TRUE(Measure(window) == placed) << Str(Measure(window).outer) << " " << Str(Measure(window).client);
    EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(window)));
    // Fixed again: the size hints say so and the window manager no longer offers a resize.
    EXPECT_TRUE(PumpUntil([&] { return !Has(Atoms(window, "_NET_WM_ALLOWED_ACTIONS"), "_NET_WM_ACTION_RESIZE"); },
                          std::chrono::seconds(1)));
    XSizeHints hints{};
    long supplied = 0;
    XGetWMNormalHints(XOf(window), XidOf(window), &hints, &supplied);
    EXPECT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize) && hints.min_width == hints.max_width &&
                hints.min_height == hints.max_height && hints.max_width == placed.client.width &&
                hints.max_height == placed.client.height)
        << hints.min_width << "x" << hints.min_height << " to " << hints.max_width << "x" << hints.max_height;
    // Still not maximisable after full screen (fluxbox lists the maximise it
    // allowed in full screen until the next change of state: it is undone).
    ASSERT_NO_FATAL_FAILURE(AskToMaximiseAndWaitForTheAnswer(window));
    EXPECT_TRUE(PumpUntil(placedAndNotMaximised, std::chrono::seconds(1)))
        << Str(Measure(window).outer) << ", maximised vertically "
        << Has(Atoms(window, "_NET_WM_STATE"), "_NET_WM_STATE_MAXIMIZED_VERT");
    EXPECT_NE(CurrentWindow()->window(), nullptr);  // Esc left full screen, it did not close the window

    // Full screen the window manager was asked for (a key of its own, a
    // pager, wmctrl): where it allows it, the window comes back exactly too.
    AskForState(window, true, "_NET_WM_STATE_FULLSCREEN");
    const bool wentFull = PumpUntil([&] { return FullScreen(window); }, std::chrono::seconds(1));
    EXPECT_EQ(wentFull, desktop.allowsFullScreen);
    PumpFor(std::chrono::milliseconds(500));  // as full screen as it gets
    AskForState(window, false, "_NET_WM_STATE_FULLSCREEN");
    EXPECT_TRUE(PumpUntil([&] { return !FullScreen(window) && Measure(window) == placed; }, std::chrono::seconds(1)))
        << "outer " << Str(Measure(window).outer) << " client " << Str(Measure(window).client) << ", was "
        << Str(placed.outer) << " " << Str(placed.client);
    PumpFor(std::chrono::milliseconds(500));
    EXPECT_TRUE(Measure(window) == placed) << Str(Measure(window).outer) << " " << Str(Measure(window).client);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, UnderWindowManager,
    ::testing::Values(Desktop{WindowManager::Openbox, {1, 1, 20, 1}, {136, 141, 752, 486}, 750, 465, true},
                      Desktop{WindowManager::Xfwm4, {5, 5, 29, 5}, {136, 141, 752, 486}, 742, 452, true},
                      Desktop{WindowManager::Metacity, {5, 5, 42, 5}, {136, 135, 752, 498}, 742, 451, false},
                      Desktop{WindowManager::Mutter, {0, 0, 37, 0}, {136, 140, 752, 488}, 752, 451, false},
                      Desktop{WindowManager::Fluxbox, {1, 1, 20, 1}, {136, 141, 752, 486}, 750, 465, true},
                      Desktop{WindowManager::Icewm, {2, 2, 21, 2}, {136, 141, 752, 486}, 748, 463, true},
                      Desktop{WindowManager::KWin, {0, 0, 41, 0}, {136, 138, 752, 492}, 752, 451, true}),
    [](const ::testing::TestParamInfo<Desktop>& info) { return std::string(NameOf(info.param.wm)); });

// Large text and high-density screens: the whole description at the scale.
struct Scaling {
    const char* name;
    const char* variable;  // set before the toolkit starts, or nullptr
    const char* value;
    int xftDpi;  // Xft.dpi in the X server's resources, or 0
    bool windowManager;
    WindowManager wm;
    double scale;                 // the description's
    int outerWidth, outerHeight;  // device pixels
    Frame frame;                  // device pixels
    int clientWidth, clientHeight;
};
void PrintTo(const Scaling& s, std::ostream* os) { *os << s.name; }

// What `xrdb -merge` would put on the root window for Xft.dpi.
void SetXftDpi(int dpi) {
    Display* d = XOpenDisplay(DisplayName().c_str());
    const std::string resources = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
    XChangeProperty(d, DefaultRootWindow(d), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.c_str()), int(resources.size()));
    XCloseDisplay(d);
}

class Scaled : public ::testing::TestWithParam<Scaling> {};

TEST_P(Scaled, WholeDescriptionAtTheScaleCentred) {
    const Scaling& c = GetParam();
    if (c.variable) setenv(c.variable, c.value, 1);
    ContentServer server;
    server.Put("/index.html", "<!DOCTYPE html><title>Home</title>");
    server.Start();
    StartDesktop({1600, 1200, c.windowManager, c.wm});
    if (c.xftDpi) SetXftDpi(c.xftDpi);
    StartDesktopAndShell();
    LoadWindow(MainWindowDescription());
    GtkWidget* window = CurrentWindow()->window();
    WaitUntilSettled(window);

    EXPECT_DOUBLE_EQ(CurrentWindow()->scale(), c.scale);
    const WindowOnScreen placed = Measure(window);
    std::printf("%s: frame %d,%d,%d,%d outer %s client %s\n", c.name, placed.frame.left, placed.frame.right,
                placed.frame.top, placed.frame.bottom, Str(placed.outer).c_str(), Str(placed.client).c_str());
    EXPECT_EQ(placed.outer.width, c.outerWidth);
    EXPECT_EQ(placed.outer.height, c.outerHeight);
    EXPECT_EQ(placed.outer.x, (1600 - c.outerWidth) / 2);
    EXPECT_EQ(placed.outer.y, (1200 - c.outerHeight) / 2);
    EXPECT_EQ(placed.frame, c.frame);
    EXPECT_EQ(placed.client.width, c.clientWidth);
    EXPECT_EQ(placed.client.height, c.clientHeight);

    // Places and sizes at the text scale; every control whole.
    const int d = gdk_window_get_scale_factor(gtk_widget_get_window(window));
    GtkAllocation area;
    gtk_widget_get_allocation(CurrentWindow()->clientArea(), &area);
    EXPECT_EQ(area.width * d, placed.client.width);
    EXPECT_EQ(area.height * d, placed.client.height);
    for (auto& control : CurrentWindow()->controls()) {
        const ControlRecord& r = *control->record;
        GtkAllocation a;
        gtk_widget_get_allocation(control->widget, &a);
        EXPECT_EQ(a.x, int(std::lround(r.left * c.scale))) << r.name;
        EXPECT_EQ(a.width, int(std::lround((r.left + r.width) * c.scale)) - a.x) << r.name;
        EXPECT_EQ(a.height, int(std::lround((r.top + r.height) * c.scale)) - a.y) << r.name;
        if (r.kind != ControlKind::HtmlViewer) {
            EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.width <= area.width && a.y + a.height <= area.height) << r.name;
        }
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Scales, Scaled, ::testing::Values(
    Scaling{"text_1", nullptr, nullptr, 0, true, WindowManager::Openbox, 1.0, 752, 486, {1, 1, 20, 1}, 750, 465},
    Scaling{"dpi_scale_1_5", "GDK_DPI_SCALE", "1.5", 0, true, WindowManager::Openbox, 1.5, 1128, 729, {1, 1, 20, 1},
            1126, 708},
    Scaling{"xft_dpi_144", nullptr, nullptr, 144, true, WindowManager::Openbox, 1.5, 1128, 729, {1, 1, 20, 1}, 1126,
            708},
    Scaling{"xft_dpi_144_metacity", nullptr, nullptr, 144, true, WindowManager::Metacity, 1.5, 1128, 729,
            {5, 5, 42, 5}, 1118, 682},
    // Twice in device pixels; the frame is counted in device pixels.
    Scaling{"gdk_scale_2_bare", "GDK_SCALE", "2", 0, false, WindowManager::Openbox, 1.0, 1504, 972, {0, 0, 0, 0},
            1504, 972},
    Scaling{"gdk_scale_2_xfwm4", "GDK_SCALE", "2", 0, true, WindowManager::Xfwm4, 1.0, 1504, 972, {12, 12, 58, 12},
            1480, 902}),
    [](const ::testing::TestParamInfo<Scaling>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace vantelo::test
