// The built program in the sessions Linux desktops run: a Wayland session with
// Xwayland (weston), Wayland alone, and X11 with a dock that must find the
// program's desktop entry from its window.
#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdk/gdkkeysyms.h>
#include <libgen.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/desktop_identity.h"
#include "tests/support/content_server.h"
#include "tests/support/desktop.h"
#include "tests/support/launched_program.h"
#include "tests/support/processes.h"
#include "tests/support/recording_handler.h"
#include "tests/support/wayland_compositor.h"
#include "tests/support/x_windows.h"

namespace vantelo::test {
namespace {

namespace fs = std::filesystem;

int IgnoreVanishedWindows(Display*, XErrorEvent* e) {
    if (e->error_code == BadWindow) return 0;  // a window gone while the tree was read
    std::abort();
}

Display* Open(const std::string& name) {
    XSetErrorHandler(IgnoreVanishedWindows);
    return XOpenDisplay(name.c_str());
}

long Cardinal(Display* x, Window w, const char* property) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    long value = -1;
    if (XGetWindowProperty(x, w, XInternAtom(x, property, False), 0, 1, False, XA_CARDINAL, &type, &format, &n, &after,
                           &data) == Success &&
        data && n == 1)
        value = *reinterpret_cast<long*>(data);
    if (data) XFree(data);
    return value;
}

std::string Utf8Property(Display* x, Window w, const char* property) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    std::string value;
    if (XGetWindowProperty(x, w, XInternAtom(x, property, False), 0, 1024, False, AnyPropertyType, &type, &format, &n,
                           &after, &data) == Success &&
        data)
        value.assign(reinterpret_cast<char*>(data), n);
    if (data) XFree(data);
    return value;
}

// The program's shown top-level window on an X display, wherever the window
// manager put it in the tree; 0 if none.
Window ShownWindowOf(Display* x, Window under, pid_t pid) {
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(x, under, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable && !a.override_redirect &&
            Cardinal(x, children[i], "_NET_WM_PID") == pid && !Utf8Property(x, children[i], "WM_CLASS").empty())
            found = children[i];
        else found = ShownWindowOf(x, children[i], pid);
    }
    if (children) XFree(children);
    return found;
}

// The program's window once shown and, where the window manager gives the
// focus (`focused`), made the active one; 0 if that did not happen in time, or
// the program ended.
Window WaitForShownWindow(Display* x, LaunchedProgram& program, bool focused = true) {
    Window shown = 0;
    PollUntil([&] { return !program.Running() || (shown = ShownWindowOf(x, DefaultRootWindow(x), program.pid())); });
    return !focused || WaitUntilActive(x, shown) ? shown : 0;
}

// One of _NET_FRAME_EXTENTS (left, right, top, bottom); -1 when not told.
long Extent(Display* x, Window w, int index) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    long value = -1;
    if (XGetWindowProperty(x, w, XInternAtom(x, "_NET_FRAME_EXTENTS", False), 0, 4, False, XA_CARDINAL, &type, &format,
                           &n, &after, &data) == Success &&
        data && n == 4)
        value = reinterpret_cast<long*>(data)[index];
    if (data) XFree(data);
    return value;
}

// WM_CLASS: the instance and the class.
std::pair<std::string, std::string> WindowClass(Display* x, Window w) {
    XClassHint hint{};
    std::pair<std::string, std::string> result;
    if (XGetClassHint(x, w, &hint)) {
        result = {hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : ""};
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    return result;
}

// Esc pressed on the keyboard of X display `x`, with the pointer over the given
// point: the key goes to the focused window, or to the one under the pointer.
void PressEscOn(Display* x, int pointerX, int pointerY) {
    XTestFakeMotionEvent(x, -1, pointerX, pointerY, CurrentTime);
    const KeyCode esc = XKeysymToKeycode(x, XK_Escape);
    XTestFakeKeyEvent(x, esc, True, CurrentTime);
    XTestFakeKeyEvent(x, esc, False, CurrentTime);
    XSync(x, False);
}

// The five caption files asked for, each once.
bool CaptionsFetched(const ContentServer& server) {
    return PollUntil([&] {
        int found = 0;
        for (int n = 1; n <= 5; ++n) found += server.Count("GET /eyy/" + std::to_string(n) + ".txt HTTP/1.0");
        return found == 5;
    });
}

// How many pixels of a picture have this colour, give or take a little.
int PixelsOfColour(const fs::path& picture, int red, int green, int blue) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(picture.c_str(), nullptr);
    if (!pixbuf) return -1;
    const int channels = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    int count = 0;
    for (int y = 0; y < gdk_pixbuf_get_height(pixbuf); ++y)
        for (int x = 0; x < gdk_pixbuf_get_width(pixbuf); ++x) {
            const guchar* p = pixels + y * stride + x * channels;
            if (std::abs(p[0] - red) <= 4 && std::abs(p[1] - green) <= 4 && std::abs(p[2] - blue) <= 4) ++count;
        }
    g_object_unref(pixbuf);
    return count;
}

fs::path BuildFolder() {
    char binary[] = VANTELO_BINARY;
    return fs::path(dirname(binary));
}

// The requests of the one Wayland client that named itself after the desktop
// entry, from the compositor's protocol log.
std::string ClientOf(const WaylandCompositor& weston) {
    std::smatch m;
    const std::string log = weston.Log();
    const std::regex appId(std::string("client (0x[0-9a-f]+) rq xdg_toplevel@[0-9]+\\.set_app_id\\(\"") +
                           kDesktopEntryId + "\"\\)");
    return std::regex_search(log, m, appId) ? m[1].str() : std::string();
}

// Whether the compositor gave that client's window the keyboard: it is shown
// and active.
bool WaitForKeyboardFocus(const WaylandCompositor& weston, const std::string& client) {
    const std::regex enter("client " + client + R"( ev wl_keyboard@[0-9]+\.enter\()");
    return PollUntil([&] { return std::regex_search(weston.Log(), enter); });
}

// Wayland sessions that also run X programs. mutter, GNOME's, tells the frame
// and honours the place asked for, as the X window managers do. weston 10
// tells no frame and takes the place from the window itself as it maps,
// having moved it elsewhere at the toolkit's request to configure it: the
// program centres the size it knows, and weston's frame shifts the client
// area by no more than the frame's own thickness. weston's headless seat has
// no keyboard, so it makes no window the active one: a key goes to the window
// under the pointer.
struct XwaylandCase {
    const char* name;
    CompositorKind kind;
    bool placesAsAsked;
    bool givesTheFocus;
};

void PrintTo(const XwaylandCase& c, std::ostream* out) { *out << c.name; }

const XwaylandCase kXwaylandCases[] = {
    {"Weston", CompositorKind::WestonWithXwayland, false, false},
    {"Mutter", CompositorKind::MutterWithXwayland, true, true},
};

class XwaylandSession : public ::testing::TestWithParam<XwaylandCase> {};

TEST_P(XwaylandSession, TheWindowIsAnXWindowCentredWhereAskedAndEscEndsItWithZero) {
    ContentServer server;
    server.PutSampleContent();
    server.Start();
    WaylandCompositor compositor(GetParam().kind);
    ASSERT_FALSE(compositor.XDisplay().empty()) << compositor.Log();
    Environment environment{{"DISPLAY", compositor.XDisplay()},
                            {"WAYLAND_DISPLAY", compositor.WaylandDisplay()},
                            {"GDK_BACKEND", std::nullopt}};
    if (!compositor.XAuthority().empty()) {
        environment.push_back({"XAUTHORITY", compositor.XAuthority()});
        setenv("XAUTHORITY", compositor.XAuthority().c_str(), 1);
    }
    LaunchedProgram program(environment);
    Display* x = Open(compositor.XDisplay());
    ASSERT_NE(x, nullptr);
    const Window w = WaitForShownWindow(x, program, GetParam().givesTheFocus);
    ASSERT_NE(w, 0u) << program.Errors() << compositor.Log();
    EXPECT_TRUE(CaptionsFetched(server));
    if (GetParam().kind == CompositorKind::WestonWithXwayland) {
        EXPECT_EQ(ClientOf(compositor), "");  // no window of its own on Wayland
    }
    EXPECT_EQ(WindowClass(x, w), std::make_pair(std::string(kDesktopEntryId), std::string(kDesktopEntryId)));

    // The client area, and the outer rectangle where the frame is told.
    int left = 0, top = 0;
    Window child;
    XTranslateCoordinates(x, w, DefaultRootWindow(x), 0, 0, &left, &top, &child);
    XWindowAttributes a;
    XGetWindowAttributes(x, w, &a);
    EXPECT_EQ(a.width, 752 - std::max(0L, Extent(x, w, 0)) - std::max(0L, Extent(x, w, 1)));
    EXPECT_GE(left, 0);
    EXPECT_GE(top, 0);
    EXPECT_LE(left + a.width, 1024);
    EXPECT_LE(top + a.height, 768);
    if (GetParam().placesAsAsked) {
        ASSERT_GE(Extent(x, w, 2), 0);  // the frame is told
        const int outerX = left - static_cast<int>(Extent(x, w, 0));
        const int outerY = top - static_cast<int>(Extent(x, w, 2));
        const int outerWidth = a.width + static_cast<int>(Extent(x, w, 0) + Extent(x, w, 1));
        const int outerHeight = a.height + static_cast<int>(Extent(x, w, 2) + Extent(x, w, 3));
        EXPECT_EQ(outerX, (1024 - outerWidth) / 2);
        EXPECT_EQ(outerY, (768 - outerHeight) / 2);
    } else {
        // weston tells the X server where it has put the frame only once its
        // shell has shown the surface, a moment after the map.
        const auto centred = [&] {
            return std::abs(left + a.width / 2 - 1024 / 2) <= 40 && std::abs(top + a.height / 2 - 768 / 2) <= 40;
        };
        PollUntil(
            [&] {
                XTranslateCoordinates(x, w, DefaultRootWindow(x), 0, 0, &left, &top, &child);
                return centred();
            },
            std::chrono::seconds(5));
        EXPECT_TRUE(centred()) << "client area at " << left << ", " << top << "\n"
                               << program.Errors() <<
            [&] {
                std::istringstream lines(compositor.Log());
                std::string out;
                for (std::string line; std::getline(lines, line);)
                    if (line.find("xwm") != std::string::npos && line.find("PROPERTY") == std::string::npos)
                        out += line + "\n";
                return out;
            }();
    }

    PressEscOn(x, left + a.width / 2, top + a.height / 2);
    EXPECT_EQ(program.WaitForExit(), 0);
    ExpectNoToolkitWarnings(program.Errors());
    XCloseDisplay(x);
}

INSTANTIATE_TEST_SUITE_P(Compositors, XwaylandSession, ::testing::ValuesIn(kXwaylandCases),
                         [](const ::testing::TestParamInfo<XwaylandCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(DesktopSession, WithoutAnXDisplayItRunsOnWaylandFetchesItsCaptionsAndEscEndsItWithZero) {
    ContentServer server;
    server.PutSampleContent();
    server.Start();
    StartDesktop({.windowManager = false});  // weston's output and seat live on this X server
    WaylandCompositor weston(CompositorKind::WestonNestedInX);
    // A Wayland session's programs have a session bus: the toolkit reads the
    // desktop's settings through it there.
    LaunchedProgram program(
        {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", weston.WaylandDisplay()}, {"GDK_BACKEND", std::nullopt}}, true);
    EXPECT_TRUE(CaptionsFetched(server));
    ASSERT_TRUE(weston.WaitForLog(std::string("set_app_id(\"") + kDesktopEntryId + "\")")) << program.Errors();
    const std::string client = ClientOf(weston);
    EXPECT_TRUE(std::regex_search(
        weston.Log(), std::regex("client " + client + R"( rq xdg_toplevel@[0-9]+\.set_title\("Vantelo软件"\))")));
    // The window takes the keyboard once shown.
    ASSERT_TRUE(WaitForKeyboardFocus(weston, client)) << program.Errors();

    // Its surface holds the whole window: the geometry it gives the compositor
    // is at least the stored outer size.
    const std::string log = weston.Log();
    const std::regex geometry(
        "client " + client +
        R"( rq xdg_surface@[0-9]+\.set_window_geometry\((-?[0-9]+), (-?[0-9]+), ([0-9]+), ([0-9]+)\))");
    int width = 0, height = 0;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), geometry); it != std::sregex_iterator(); ++it) {
        width = std::stoi((*it)[3]);
        height = std::stoi((*it)[4]);
    }
    EXPECT_EQ(width, 752);
    EXPECT_GE(height, 486);

    // A picture of weston's output, taken again until the page has painted in
    // the window (its header's colour).
    const fs::path picture = BuildFolder() / "screenshots" / "wayland-native.png";
    fs::create_directories(picture.parent_path());
    const std::string command = "import -window root '" + picture.string() + "'";
    int header = 0;
    for (int attempt = 0; attempt < 60 && header <= 10000; ++attempt) {
        ASSERT_EQ(std::system(command.c_str()), 0);
        header = PixelsOfColour(picture, 0xb3, 0x26, 0x1e);
        if (header <= 10000) usleep(250'000);
    }
    EXPECT_GT(header, 10000);

    Display* x = Open(DisplayName());
    PressEscOn(x, 512, 384);
    EXPECT_EQ(program.WaitForExit(), 0);
    // This bare session runs no desktop portal, which every desktop session
    // has; the page's process says so as it looks for the desktop's settings.
    ExpectNoToolkitWarnings(program.Errors(), "org.freedesktop.portal.Desktop was not provided");
    XCloseDisplay(x);
}

TEST(DesktopSession, AGdkBackendTheUserSetStands) {
    StartDesktop({.windowManager = false});
    WaylandCompositor weston(CompositorKind::WestonNestedInX);
    // Both displays there, and the user's own choice of Wayland.
    LaunchedProgram program(
        {{"DISPLAY", DisplayName()}, {"WAYLAND_DISPLAY", weston.WaylandDisplay()}, {"GDK_BACKEND", "wayland"}});
    ASSERT_TRUE(weston.WaitForLog(std::string("set_app_id(\"") + kDesktopEntryId + "\")")) << program.Errors();
    ASSERT_TRUE(WaitForKeyboardFocus(weston, ClientOf(weston))) << program.Errors();
    Display* x = Open(DisplayName());
    EXPECT_EQ(ShownWindowOf(x, DefaultRootWindow(x), program.pid()), 0u);  // no X window of its own
    PressEscOn(x, 512, 384);
    EXPECT_EQ(program.WaitForExit(), 0);
    XCloseDisplay(x);
}

TEST(DesktopSession, TheDefaultBrowserChoosesItsOwnDisplay) {
    StartDesktop();
    RecordingHandler browser;
    ContentServer server;
    // The page asks for /shown once it has painted: the window has then laid
    // out its controls too. The window is shown and active a moment before
    // that on a busy machine (the toolkit lays it out once the window manager
    // has answered its size), and a click then reaches no button.
    server.Put("/index.html",
               "<html><head><title>Home</title></head><body onload='"
               "requestAnimationFrame(()=>requestAnimationFrame(()=>fetch(\"/shown\")))'></body></html>");
    server.Put("/shown", "");
    server.Start();
    // An X display and no choice of the user's: the launcher runs on X itself.
    LaunchedProgram program({{"GDK_BACKEND", std::nullopt}});
    Display* x = Open(DisplayName());
    const Window w = WaitForShownWindow(x, program);
    ASSERT_NE(w, 0u) << program.Errors();
    ASSERT_TRUE(PollUntil([&] { return server.Count("GET /shown ") > 0; })) << program.Errors();
    int left = 0, top = 0;
    Window child;
    XTranslateCoordinates(x, w, DefaultRootWindow(x), 0, 0, &left, &top, &child);
    ClickAt(left + 648 + 88 / 2, top + 411 + 40 / 2);  // 按钮7, the partner forum
    ASSERT_TRUE(browser.WaitFor(1));
    EXPECT_EQ(browser.Received(), std::vector<std::string>{"http://forum.vantelo.example/"});
    EXPECT_EQ(browser.VariableSeen("GDK_BACKEND"), std::nullopt);
    PressKey(GDK_KEY_Escape);
    EXPECT_EQ(program.WaitForExit(), 0);
    XCloseDisplay(x);
}

// The processes of a command name (as /proc shows it, 15 bytes at most) whose
// environment holds `mark`: whatever descends from the program through its
// environment, however it was started (a bus is a daemon of its own).
std::vector<pid_t> ProcessesMarked(const std::string& command, const std::string& mark) {
    std::vector<pid_t> found;
    for (const ProcessEntry& p : ListProcesses()) {
        if (p.name != command) continue;
        const std::vector<std::string> environment = EnvironmentOf(p.pid);
        if (std::count(environment.begin(), environment.end(), mark)) found.push_back(p.pid);
    }
    return found;
}

// What the launcher sets for itself and its engine (X for the display, the
// renderer that suits a machine without a GPU) stays its own: the session bus
// it starts where the desktop gave none, the accessibility bus that bus starts,
// and the file manager "打开文件夹" starts all get the user's environment. The
// bus is started by the toolkit's accessibility bridge, or, with the bridge
// off, by the engine.
class ProgramsItStarts : public ::testing::TestWithParam<bool> {};

TEST_P(ProgramsItStarts, GetTheUsersEnvironment) {
    const bool bridge = GetParam();
    StartDesktop();
    RecordingHandler fileManager;
    ContentServer server;
    server.PutSampleContent();
    server.Put("/film.bin", std::string(5000, 'f'));
    // The page asks for /shown once it has painted its link: a click before
    // that finds no link and starts no download.
    server.Put("/index.html", "<html><head><title>Home</title></head><body style='margin:0' onload='"
                              "requestAnimationFrame(()=>requestAnimationFrame(()=>fetch(\"/shown\")))'>"
                              "<a href='/film.bin' download='film.bin' "
                              "style='position:fixed;inset:0;display:block'>get</a></body></html>");
    server.Put("/shown", "");
    server.Start();
    const std::string downloads = std::string(std::getenv("HOME")) + "/Downloads";
    fs::create_directories(downloads);
    // A variable of the user's own, so that what this program started is told
    // from what other tests' programs did.
    const std::string mark = "VANTELO_TEST_SESSION=" + std::to_string(getpid());
    LaunchedProgram program({{"VANTELO_TEST_SESSION", std::to_string(getpid())},
                             {"GDK_BACKEND", std::nullopt},
                             {"WEBKIT_DISABLE_DMABUF_RENDERER", std::nullopt},
                             {"DBUS_SESSION_BUS_ADDRESS", std::nullopt},
                             {"NO_AT_BRIDGE", bridge ? std::nullopt : std::optional<std::string>("1")}});
    Display* x = Open(DisplayName());
    const Window w = WaitForShownWindow(x, program);
    ASSERT_NE(w, 0u) << program.Errors();

    // The buses, started as the window opened.
    std::vector<pid_t> buses, accessibility, network;
    PollUntil(
        [&] {
            buses = ProcessesMarked("dbus-daemon", mark);
            accessibility = ProcessesMarked("at-spi-bus-laun", mark);
            network = ProcessesMarked("WebKitNetworkPr", mark);
            return !buses.empty() && !accessibility.empty() && !network.empty();
        },
        std::chrono::seconds(10));
    ASSERT_FALSE(buses.empty()) << "no session bus was started";
    ASSERT_FALSE(accessibility.empty()) << "no accessibility bus was started";
    // The engine's processes do run with the launcher's settings.
    ASSERT_FALSE(network.empty());
    EXPECT_TRUE(VariableIn(EnvironmentOf(network.front()), "GDK_BACKEND").has_value());
    EXPECT_TRUE(VariableIn(EnvironmentOf(network.front()), "WEBKIT_DISABLE_DMABUF_RENDERER").has_value())
        << "this machine has a GPU render node: the renderer setting is not made here";
    for (const char* command : {"dbus-daemon", "at-spi-bus-laun", "at-spi2-registr"})
        for (pid_t pid : ProcessesMarked(command, mark)) {
            EXPECT_FALSE(VariableIn(EnvironmentOf(pid), "GDK_BACKEND").has_value()) << command;
            EXPECT_FALSE(VariableIn(EnvironmentOf(pid), "WEBKIT_DISABLE_DMABUF_RENDERER").has_value()) << command;
        }

    // The page's download saved, and its folder opened from the download window.
    ASSERT_TRUE(PumpUntil([&] { return server.Count("GET /shown ") > 0; }, std::chrono::seconds(20)))
        << "the page never painted its link\n"
        << program.Errors();
    int left = 0, top = 0;
    Window child;
    XTranslateCoordinates(x, w, DefaultRootWindow(x), 0, 0, &left, &top, &child);
    ClickAt(left + 200, top + 150);
    ASSERT_TRUE(WaitUntilActive(x, "保存文件")) << "no file chooser took the focus\n" << program.Errors();
    PressKey(GDK_KEY_Return);  // the chooser's default: save
    ASSERT_TRUE(PumpUntil([&] { return fs::exists(downloads + "/film.bin"); }));
    ASSERT_TRUE(WaitUntilActive(x, "下载"));
    PressKey(GDK_KEY_Return);  // its focused button: 打开文件夹
    ASSERT_TRUE(fileManager.WaitFor(1)) << program.Errors();
    EXPECT_EQ(fileManager.Received(), std::vector<std::string>{downloads});
    EXPECT_EQ(fileManager.VariableSeen("GDK_BACKEND"), std::nullopt);
    EXPECT_EQ(fileManager.VariableSeen("WEBKIT_DISABLE_DMABUF_RENDERER"), std::nullopt);
    EXPECT_EQ(fileManager.VariableSeen("DBUS_SESSION_BUS_ADDRESS"), std::nullopt);
    XCloseDisplay(x);
}

INSTANTIATE_TEST_SUITE_P(DesktopSession, ProgramsItStarts, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "AccessibilityBridgeOn" : "AccessibilityBridgeOff");
                         });

// A session bus address whose socket is not there (a session that ended, an
// address su handed on from another user) counts as no bus: the program runs,
// its pages with it, and ends with zero. Where even the socket's folder is gone
// the engine could not start a sandboxed page with it.
class StaleSessionBus : public ::testing::TestWithParam<const char*> {};

TEST_P(StaleSessionBus, CountsAsNone) {
    StartDesktop();
    ContentServer server;
    server.PutSampleContent();
    server.Start();
    LaunchedProgram program(
        {{"GDK_BACKEND", std::nullopt}, {"DBUS_SESSION_BUS_ADDRESS", std::string("unix:path=") + GetParam()}});
    Display* x = Open(DisplayName());
    const Window w = WaitForShownWindow(x, program);
    ASSERT_NE(w, 0u) << program.Errors();
    ASSERT_TRUE(CaptionsFetched(server));
    // A page process runs, and stays.
    EXPECT_TRUE(
        PollUntil([&] { return !DescendantsNamed(program.pid(), "WebKitWebProces").empty(); }, std::chrono::seconds(5)))
        << program.Errors();
    EXPECT_TRUE(program.Running()) << program.Errors();
    int left = 0, top = 0;
    Window child;
    XTranslateCoordinates(x, w, DefaultRootWindow(x), 0, 0, &left, &top, &child);
    PressEscOn(x, left + 376, top + 243);
    EXPECT_EQ(program.WaitForExit(), 0) << program.Errors();
    XCloseDisplay(x);
}

INSTANTIATE_TEST_SUITE_P(DesktopSession, StaleSessionBus,
                         ::testing::Values("/nonexistent/bus", "/tmp/no-such-session-bus"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.index == 0 ? "FolderGone" : "SocketGone");
                         });

// The start-up notification messages sent to the root window, as a dock reads
// them: each message in 20-byte pieces, up to its terminating zero byte.
std::vector<std::string> StartupMessages(Display* x) {
    static std::string partial;
    std::vector<std::string> messages;
    const Atom begin = XInternAtom(x, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(x, "_NET_STARTUP_INFO", False);
    while (XPending(x)) {
        XEvent e;
        XNextEvent(x, &e);
        if (e.type != ClientMessage || (e.xclient.message_type != begin && e.xclient.message_type != more)) continue;
        if (e.xclient.message_type == begin) partial.clear();
        for (int i = 0; i < 20; ++i) {
            if (e.xclient.data.b[i] == '\0') {
                messages.push_back(partial);
                partial.clear();
                break;
            }
            partial.push_back(e.xclient.data.b[i]);
        }
    }
    return messages;
}

TEST(DesktopSession, TheWindowsClassAndItsStartupNotificationNameTheDesktopEntry) {
    StartDesktop();
    Display* x = Open(DisplayName());
    XSelectInput(x, DefaultRootWindow(x), PropertyChangeMask);
    XSync(x, False);
    const std::string startupId = "vantelo-test-launch_TIME1234";
    LaunchedProgram program({{"DESKTOP_STARTUP_ID", startupId}});
    const Window w = WaitForShownWindow(x, program);
    ASSERT_NE(w, 0u) << program.Errors();

    EXPECT_EQ(WindowClass(x, w), std::make_pair(std::string(kDesktopEntryId), std::string(kDesktopEntryId)));
    // The installed entry says the same, so a dock can match the two.
    std::ifstream entry(BuildFolder() / (std::string(kDesktopEntryId) + ".desktop"));
    std::string line, wmClass;
    while (std::getline(entry, line))
        if (line.rfind("StartupWMClass=", 0) == 0) wmClass = line.substr(15);
    EXPECT_EQ(wmClass, kDesktopEntryId);

    // The launch that started it is ended by its window.
    // On the window or on the leader of its group, as the toolkit puts it.
    std::string windowStartupId = Utf8Property(x, w, "_NET_STARTUP_ID");
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* leader = nullptr;
    if (windowStartupId.empty() &&
        XGetWindowProperty(x, w, XInternAtom(x, "WM_CLIENT_LEADER", False), 0, 1, False, XA_WINDOW, &type, &format, &n,
                           &after, &leader) == Success &&
        leader && n == 1)
        windowStartupId = Utf8Property(x, *reinterpret_cast<Window*>(leader), "_NET_STARTUP_ID");
    if (leader) XFree(leader);
    EXPECT_EQ(windowStartupId, startupId);
    std::vector<std::string> messages;
    PollUntil([&] { return !(messages = StartupMessages(x)).empty(); }, std::chrono::seconds(5));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("remove:", 0), 0u) << messages[0];
    EXPECT_NE(messages[0].find("ID=\"" + startupId + "\""), std::string::npos) << messages[0];

    PressKey(GDK_KEY_Escape);
    EXPECT_EQ(program.WaitForExit(), 0);
    ExpectNoToolkitWarnings(program.Errors());
    XCloseDisplay(x);
}

}  // namespace
}  // namespace vantelo::test
