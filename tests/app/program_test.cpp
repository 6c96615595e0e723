// The built program itself, started as a user starts it and used through the
// X server only: its window, its keys, its exit status and what it prints.
#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/content_server.h"
#include "tests/support/desktop.h"
#include "tests/support/files.h"
#include "tests/support/launched_program.h"
#include "tests/support/x_windows.h"

namespace vantelo::test {
namespace {

struct Program {
    pid_t pid = 0;
    std::string errors;  // the file its standard error goes to
};

Program Start(const std::vector<std::string>& args = {}, bool withDisplay = true) {
    static int count = 0;
    Program p;
    p.errors = "/tmp/vantelo-program-" + std::to_string(getpid()) + "-" + std::to_string(++count) + ".err";
    ChildOptions options;
    options.output = "";
    options.errors = p.errors;
    options.endsWithTest = false;
    options.beforeStart = [withDisplay] {
        if (!withDisplay) unsetenv("DISPLAY");
    };
    std::vector<std::string> argv{VANTELO_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    p.pid = StartChild(argv, options);
    return p;
}

int Wait(const Program& p, int seconds = 20) {
    int status = 0;
    for (int i = 0; i < seconds * 50; ++i) {
        if (waitpid(p.pid, &status, WNOHANG) == p.pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
        usleep(20'000);
    }
    kill(p.pid, SIGKILL);
    waitpid(p.pid, &status, 0);
    return -2000;
}

// A window listed a moment ago may be gone by the time it is read (a program
// ending, a helper window of the engine): that read finds nothing, and the
// test goes on. Any other error is a fault of the test and ends it.
int IgnoreVanishedWindows(Display* d, XErrorEvent* e) {
    if (e->error_code == BadWindow) return 0;
    char text[256];
    XGetErrorText(d, e->error_code, text, sizeof text);
    std::fprintf(stderr, "X error: %s (request %d)\n", text, e->request_code);
    std::abort();
}

Display* X() {
    static Display* d = [] {
        XSetErrorHandler(IgnoreVanishedWindows);
        return XOpenDisplay(DisplayName().c_str());
    }();
    return d;
}

long Cardinal(Window w, const char* property, int index = 0) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    long value = -1;
    if (XGetWindowProperty(X(), w, XInternAtom(X(), property, False), 0, 16, False, AnyPropertyType, &type, &format, &n,
                           &after, &data) == Success &&
        data && static_cast<int>(n) > index)
        value = reinterpret_cast<long*>(data)[index];
    if (data) XFree(data);
    return value;
}

// The program's managed top-level windows, by its process id.
std::vector<Window> WindowsOf(pid_t pid) {
    std::vector<Window> found;
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(X(), DefaultRootWindow(X()), XInternAtom(X(), "_NET_CLIENT_LIST", False), 0, 1024, False,
                           XA_WINDOW, &type, &format, &n, &after, &data) == Success &&
        data) {
        auto* windows = reinterpret_cast<Window*>(data);
        for (unsigned long i = 0; i < n; ++i)
            if (Cardinal(windows[i], "_NET_WM_PID") == pid && Cardinal(windows[i], "_NET_FRAME_EXTENTS", 3) >= 0)
                found.push_back(windows[i]);
        XFree(data);
    }
    return found;
}

// The program's window once shown and given the focus; 0 if that did not
// happen in time.
Window WaitForWindow(pid_t pid) {
    Window shown = 0;
    PollUntil([&] {
        const auto w = WindowsOf(pid);
        return (shown = w.empty() ? 0 : w.front()) != 0;
    });
    return WaitUntilActive(X(), shown) ? shown : 0;
}

GdkRectangle Outer(Window w) {
    Window child;
    int x = 0, y = 0;
    XWindowAttributes a;
    XGetWindowAttributes(X(), w, &a);
    XTranslateCoordinates(X(), w, DefaultRootWindow(X()), 0, 0, &x, &y, &child);
    const int left = static_cast<int>(Cardinal(w, "_NET_FRAME_EXTENTS", 0));
    const int right = static_cast<int>(Cardinal(w, "_NET_FRAME_EXTENTS", 1));
    const int top = static_cast<int>(Cardinal(w, "_NET_FRAME_EXTENTS", 2));
    const int bottom = static_cast<int>(Cardinal(w, "_NET_FRAME_EXTENTS", 3));
    return GdkRectangle{x - left, y - top, a.width + left + right, a.height + top + bottom};
}

class TheProgram : public ::testing::Test {
protected:
    void SetUp() override { StartDesktop(); }
};

TEST_F(TheProgram, ShowsItsCentredWindowIgnoresItsArgumentsAndEndsWithZeroOnEsc) {
    Program p = Start({"--display=:4242", "--help", "--gtk-debug=all", "http://elsewhere.example/"});
    const Window w = WaitForWindow(p.pid);
    ASSERT_NE(w, 0u) << ReadWholeFile(p.errors);
    // Centred once the window manager has framed it: the program places it
    // again for the frame the window manager tells.
    GdkRectangle r{};
    PollUntil([&] {
        r = Outer(w);
        return r.x == 136 && r.y == 141 && r.width == 752 && r.height == 486;
    });
    EXPECT_EQ(r.x, 136);
    EXPECT_EQ(r.y, 141);
    EXPECT_EQ(r.width, 752);
    EXPECT_EQ(r.height, 486);
    PressKey(GDK_KEY_Escape);
    EXPECT_EQ(Wait(p), 0);
    ExpectNoToolkitWarnings(ReadWholeFile(p.errors));
}

TEST_F(TheProgram, AltF4ThroughTheWindowManagerEndsWithZeroAndASecondStartIsIndependent) {
    Program first = Start();
    ASSERT_NE(WaitForWindow(first.pid), 0u);
    Program second = Start();
    ASSERT_NE(WaitForWindow(second.pid), 0u);
    PressKey(GDK_KEY_F4, GDK_MOD1_MASK);  // the window manager closes the active window: the second
    EXPECT_EQ(Wait(second), 0);
    const std::vector<Window> left = WindowsOf(first.pid);
    EXPECT_EQ(left.size(), 1u);
    kill(first.pid, 0);
    EXPECT_EQ(waitpid(first.pid, nullptr, WNOHANG), 0);  // still running
    EXPECT_TRUE(!left.empty() && WaitUntilActive(X(), left.front())) << "the first window did not get the focus back";
    PressKey(GDK_KEY_F4, GDK_MOD1_MASK);
    EXPECT_EQ(Wait(first), 0);
    ExpectNoToolkitWarnings(ReadWholeFile(first.errors));
    ExpectNoToolkitWarnings(ReadWholeFile(second.errors));
}

TEST_F(TheProgram, WithoutADisplayWritesTheFatalTextAndEndsWith255) {
    Program p = Start({}, false);
    EXPECT_EQ(Wait(p), 255);
    EXPECT_EQ(ReadWholeFile(p.errors), "运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n");
}

bool Logged(const ContentServer& server, const std::string& line) {
    return PollUntil([&] { return server.Count(line) > 0; });
}

// Whether the engine's cookie store on disk, in the launcher's data folder,
// holds a cookie of this name and value. The engine writes each cookie there
// as it is set; a store still being written is asked again.
bool CookieStored(const std::string& name, const std::string& value) {
    const std::string path = std::string(std::getenv("XDG_DATA_HOME")) + "/vantelo/cookies.sqlite";
    sqlite3* store = nullptr;
    bool found = false;
    if (sqlite3_open_v2(path.c_str(), &store, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(store, "SELECT 1 FROM moz_cookies WHERE name = ?1 AND value = ?2", -1, &query,
                               nullptr) == SQLITE_OK) {
            sqlite3_bind_text(query, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(query, 2, value.c_str(), -1, SQLITE_TRANSIENT);
            found = sqlite3_step(query) == SQLITE_ROW;
        }
        sqlite3_finalize(query);
    }
    sqlite3_close(store);
    return found;
}

TEST_F(TheProgram, ALoginCookieOutlivesARestart) {
    ContentServer server;
    server.Put("/index.html", "<html><head><title>Home</title></head><body><script>"
                              "fetch('/report?cookie=' + encodeURIComponent(document.cookie));"
                              "if (!document.cookie) document.cookie = 'login=yes; max-age=86400; path=/';"
                              "</script></body></html>");
    server.Put("/report", "");
    server.Start();
    Program first = Start();
    ASSERT_NE(WaitForWindow(first.pid), 0u);
    ASSERT_TRUE(Logged(server, "GET /report?cookie= HTTP/1.1"));
    EXPECT_TRUE(PollUntil([] { return CookieStored("login", "yes"); })) << "the page's cookie never reached the disk";
    PressKey(GDK_KEY_Escape);
    ASSERT_EQ(Wait(first), 0);

    Program second = Start();
    ASSERT_NE(WaitForWindow(second.pid), 0u);
    EXPECT_TRUE(Logged(server, "GET /report?cookie=login%3Dyes HTTP/1.1"));
    PressKey(GDK_KEY_Escape);
    EXPECT_EQ(Wait(second), 0);
}

// The program started as an ordinary user (uid 1000, with a home of its own) in
// a user namespace where the kernel lets it make none of one kind (`limit`, a
// file of /proc/sys/user), as on a system with those switched off.
Program StartWhereNamespacesAreRefused(const std::string& limit) {
    char home[] = "/tmp/vantelo-user-home-XXXXXX";
    if (!mkdtemp(home) || chown(home, 1000, 1000) != 0) return Program{};
    Program p;
    p.errors = std::string(home) + ".err";
    int toParent[2], toChild[2];
    if (pipe(toParent) != 0 || pipe(toChild) != 0) return Program{};
    p.pid = fork();
    if (p.pid == 0) {
        char go = 0;
        if (unshare(CLONE_NEWUSER) != 0 || write(toParent[1], "u", 1) != 1 || read(toChild[0], &go, 1) != 1 ||
            go != 'm')
            _exit(120);
        // Mapped now (every id onto itself): root of this namespace, which then
        // allows no user namespace inside it.
        std::ofstream("/proc/sys/user/" + limit) << "0\n";
        if (setgroups(0, nullptr) != 0 || setresgid(1000, 1000, 1000) != 0 || setresuid(1000, 1000, 1000) != 0)
            _exit(121);
        const int err = open(p.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, 2);
        const std::string h = home;
        setenv("HOME", home, 1);
        setenv("XDG_DATA_HOME", (h + "/data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (h + "/cache").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (h + "/config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", home, 1);
        execl(VANTELO_BINARY, VANTELO_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    char ready = 0;
    if (read(toParent[0], &ready, 1) == 1) {
        const std::string proc = "/proc/" + std::to_string(p.pid);
        std::ofstream(proc + "/uid_map") << "0 0 65536\n";
        std::ofstream(proc + "/gid_map") << "0 0 65536\n";
        if (write(toChild[1], "m", 1) != 1) kill(p.pid, SIGKILL);
    }
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) close(fd);
    return p;
}

struct RefusedNamespaces {
    const char* name;
    const char* limit;
};

void PrintTo(const RefusedNamespaces& c, std::ostream* os) { *os << c.name; }

class WhereTheKernelRefuses : public TheProgram, public ::testing::WithParamInterface<RefusedNamespaces> {};

TEST_P(WhereTheKernelRefuses, NamespacesTheSandboxNeedsThePagesRunUnconfinedAndItSaysSo) {
    ContentServer server;
    server.Put("/index.html", "<html><body><script>fetch('/page-ran')</script></body></html>");
    server.Put("/page-ran", "");
    server.Start();
    Program p = StartWhereNamespacesAreRefused(GetParam().limit);
    ASSERT_GT(p.pid, 0);
    ASSERT_NE(WaitForWindow(p.pid), 0u) << ReadWholeFile(p.errors);
    EXPECT_TRUE(Logged(server, "GET /page-ran HTTP/1.1"));  // the page's process runs
    PressKey(GDK_KEY_Escape);
    EXPECT_EQ(Wait(p), 0);
    EXPECT_EQ(ReadWholeFile(p.errors),
              "vantelo: this system does not let the bubblewrap sandbox start, so web pages run without it "
              "and can read the user's files\n");
    std::error_code ignored;
    std::filesystem::remove_all(p.errors.substr(0, p.errors.size() - 4), ignored);
    std::filesystem::remove(p.errors, ignored);
}

const RefusedNamespaces kRefused[] = {
    {"UserNamespaces", "max_user_namespaces"},
    {"NetworkNamespaces", "max_net_namespaces"},
    {"ProcessIdNamespaces", "max_pid_namespaces"},
    {"HostNameNamespaces", "max_uts_namespaces"},
};

INSTANTIATE_TEST_SUITE_P(Kinds, WhereTheKernelRefuses, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<RefusedNamespaces>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace vantelo::test
