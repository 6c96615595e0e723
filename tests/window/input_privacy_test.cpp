// What the launcher keeps of other programs' input, and what their windows do
// to its keys. The order of input is told by the display server's raw input,
// which reports every key and button of the whole desktop: what another
// program is typed (a password) must not stay in the launcher's memory, nor in
// a core dump of it, and a button held on a window above MainWindow (an
// on-screen keyboard) must not hold MainWindow's keys back.
#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/desktop.h"
#include "tests/support/page.h"
#include "tests/support/recording_window.h"
#include "window/controls.h"
#include "window/main_window.h"
#include "window/shell.h"

namespace vantelo::test {
namespace {

// Values looked for in the process's memory, kept scrambled so that the test's
// own copy of them is never what the scan finds.
class Scrambled {
public:
    void Add(std::uint32_t value) { values_.push_back(value ^ kKey); }
    std::size_t size() const { return values_.size(); }
    std::uint32_t operator[](std::size_t i) const { return values_[i] ^ kKey; }

private:
    static constexpr std::uint32_t kKey = 0x5a3c96e1u;
    std::vector<std::uint32_t> values_;
};

constexpr std::size_t kWidestStride = 256;  // bytes between two records of a list

// Whether `values` lie in order in `bytes`, as 32-bit words a constant stride apart.
bool FoundAt(const unsigned char* bytes, std::size_t size, const Scrambled& values, std::size_t* where) {
    const std::size_t n = values.size();
    const std::uint32_t first = values[0];
    for (std::size_t at = 0; at + 4 <= size; at += 4) {
        std::uint32_t word;
        std::memcpy(&word, bytes + at, 4);
        if (word != first) continue;
        for (std::size_t stride = 4; stride <= kWidestStride; stride += 4) {
            if (at + (n - 1) * stride + 4 > size) break;
            std::size_t i = 1;
            for (; i < n; ++i) {
                std::memcpy(&word, bytes + at + i * stride, 4);
                if (word != values[i]) break;
            }
            if (i == n) {
                *where = at;
                return true;
            }
        }
    }
    return false;
}

// Searches the process's heap and its anonymous writable mappings (where the
// allocator and the threads keep what they hold) through /proc/self/mem, as a
// core dump would show them. Pages never written are not read: the engine
// reserves tens of gigabytes it never touches. Returns where the values lie, or "".
std::string FindInMemory(const Scrambled& values) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    constexpr std::size_t kChunk = 4 << 20;
    const std::size_t overlap = values.size() * kWidestStride;
    void* mapped = mmap(nullptr, kChunk + overlap, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return "no room to scan";
    auto* buffer = static_cast<unsigned char*>(mapped);
    const std::uintptr_t own = reinterpret_cast<std::uintptr_t>(buffer), ownEnd = own + kChunk + overlap;
    const int mem = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    std::vector<unsigned char> resident(kChunk / page);
    std::ifstream maps("/proc/self/maps");
    std::string line, found;
    while (found.empty() && std::getline(maps, line)) {
        std::istringstream in(line);
        std::string range, perms, offset, device, inode, path;
        in >> range >> perms >> offset >> device >> inode;
        std::getline(in >> std::ws, path);
        if (perms.size() < 2 || perms[0] != 'r' || perms[1] != 'w') continue;
        if (!path.empty() && path != "[heap]") continue;
        const std::uintptr_t start = std::stoull(range.substr(0, range.find('-')), nullptr, 16);
        const std::uintptr_t end = std::stoull(range.substr(range.find('-') + 1), nullptr, 16);
        if (start < ownEnd && end > own) continue;  // the scan's own buffer
        for (std::uintptr_t chunk = start; chunk < end && found.empty(); chunk += kChunk) {
            const std::size_t pages = std::min<std::uintptr_t>(kChunk, end - chunk) / page;
            if (mincore(reinterpret_cast<void*>(chunk), pages * page, resident.data()) != 0) continue;
            for (std::size_t first = 0; first < pages && found.empty();) {
                if (!(resident[first] & 1)) {
                    ++first;
                    continue;
                }
                std::size_t last = first;
                while (last < pages && (resident[last] & 1)) ++last;
                const std::uintptr_t at = chunk + first * page;
                const std::size_t want = std::min<std::uintptr_t>((last - first) * page + overlap, end - at);
                const ssize_t got = pread(mem, buffer, want, static_cast<off_t>(at));
                std::size_t where = 0;
                if (got > 0 && FoundAt(buffer, static_cast<std::size_t>(got), values, &where)) {
                    char text[96];
                    std::snprintf(text, sizeof text, "at %#lx in %s", static_cast<unsigned long>(at + where),
                                  path.empty() ? "an anonymous mapping" : path.c_str());
                    found = text;
                }
                first = last;
            }
        }
    }
    close(mem);
    munmap(mapped, kChunk + overlap);
    return found;
}

// A window of another program: a client of its own on the same display, as a
// password prompt or an on-screen keyboard would be. It reads its events only
// when asked, one at a time, so that its own connection never piles them up.
class OtherProgram {
public:
    OtherProgram() : display_(XOpenDisplay(DisplayName().c_str())) {}
    ~OtherProgram() {
        if (window_) XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }

    enum class Kind { Plain, OverrideRedirect, KeptAbove };

    // An on-screen keyboard takes no focus: it tells the window manager so.
    void Open(Kind kind, GdkRectangle at) {
        XSetWindowAttributes a{};
        a.override_redirect = kind == Kind::OverrideRedirect;
        a.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
        a.background_pixel = WhitePixel(display_, DefaultScreen(display_));
        window_ = XCreateWindow(display_, DefaultRootWindow(display_), at.x, at.y, at.width, at.height, 0,
                                CopyFromParent, InputOutput, CopyFromParent,
                                CWOverrideRedirect | CWEventMask | CWBackPixel, &a);
        XSizeHints size{};
        size.flags = USPosition | USSize;
        size.x = at.x;
        size.y = at.y;
        size.width = at.width;
        size.height = at.height;
        XSetWMNormalHints(display_, window_, &size);
        if (kind == Kind::KeptAbove) {
            XWMHints hints{};
            hints.flags = InputHint;
            hints.input = False;
            XSetWMHints(display_, window_, &hints);
            Atom above = XInternAtom(display_, "_NET_WM_STATE_ABOVE", False);
            XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_STATE", False), XA_ATOM, 32,
                            PropModeReplace, reinterpret_cast<unsigned char*>(&above), 1);
        }
        XMapRaised(display_, window_);
        XFlush(display_);
        XEvent e;
        do XWindowEvent(display_, window_, StructureNotifyMask, &e);
        while (e.type != MapNotify);
    }

    void TakeFocus() {
        XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
        XSync(display_, False);
    }
    bool HasFocus() {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        return focus == window_;
    }

    // The next event of `type` the window got, within two seconds; its time
    // and detail (key code or button), or false.
    bool Next(int type, unsigned* detail, Time* time) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < end) {
            XEvent e;
            if (!XCheckWindowEvent(display_, window_,
                                   KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask, &e)) {
                usleep(2'000);
                continue;
            }
            if (e.type != type) continue;
            *detail = e.type == KeyPress || e.type == KeyRelease ? e.xkey.keycode : e.xbutton.button;
            *time = e.type == KeyPress || e.type == KeyRelease ? e.xkey.time : e.xbutton.time;
            std::memset(&e, 0, sizeof e);
            return true;
        }
        return false;
    }

    // The point in the middle of the window, in root coordinates.
    GdkPoint Middle() {
        Window child;
        int x = 0, y = 0;
        XWindowAttributes a;
        XGetWindowAttributes(display_, window_, &a);
        XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), a.width / 2, a.height / 2, &x, &y,
                              &child);
        return GdkPoint{x, y};
    }

    Display* display() { return display_; }

private:
    Display* display_;
    Window window_ = 0;
};

class InputOfOtherPrograms : public ::testing::Test {
protected:
    void SetUp() override { LoadActiveRecordingWindow(); }

    // The other program's plain window, open beside MainWindow and taking the keys.
    void OpenWithTheFocus(OtherProgram& other) {
        other.Open(OtherProgram::Kind::Plain, GdkRectangle{40, 40, 300, 200});
        other.TakeFocus();
        ASSERT_TRUE(PumpUntil([&] { return other.HasFocus(); }));
    }

    // Types `text` into the other program's window, key by key, each read by
    // the launcher's loop before the next; notes the keys' codes and times.
    void TypeIntoOtherProgram(OtherProgram& other, const std::string& text, Scrambled* codes, Scrambled* times) {
        for (char c : text) {
            PressKey(static_cast<guint>(static_cast<unsigned char>(c)));
            for (int type : {KeyPress, KeyRelease}) {
                unsigned code = 0;
                Time time = 0;
                ASSERT_TRUE(other.Next(type, &code, &time)) << "the other program did not get " << c;
                codes->Add(code);
                times->Add(static_cast<std::uint32_t>(time));
            }
        }
    }
};

TEST_F(InputOfOtherPrograms, KeysTypedIntoThemLeaveNoKeyCodeInTheLaunchersMemory) {
    OtherProgram other;
    ASSERT_NO_FATAL_FAILURE(OpenWithTheFocus(other));
    Scrambled codes, times;
    TypeIntoOtherProgram(other, "hunter2", &codes, &times);
    ASSERT_EQ(codes.size(), 14u);
    // Each key going down and coming up: all fourteen, or the seven presses.
    Scrambled presses;
    for (std::size_t i = 0; i < codes.size(); i += 2) presses.Add(codes[i]);
    EXPECT_EQ(FindInMemory(codes), "");
    EXPECT_EQ(FindInMemory(presses), "");
}

TEST_F(InputOfOtherPrograms, NothingOfTheirKeysAndClicksIsLeftASecondLater) {
    OtherProgram other;
    ASSERT_NO_FATAL_FAILURE(OpenWithTheFocus(other));
    Scrambled codes, times;
    TypeIntoOtherProgram(other, "hunter2", &codes, &times);
    const GdkPoint middle = other.Middle();
    for (int i = 0; i < 3; ++i) {
        ClickAt(middle.x, middle.y);
        for (int type : {ButtonPress, ButtonRelease}) {
            unsigned button = 0;
            Time time = 0;
            ASSERT_TRUE(other.Next(type, &button, &time));
            times.Add(static_cast<std::uint32_t>(time));
        }
    }
    ASSERT_EQ(times.size(), 20u);
    const auto typed = std::chrono::steady_clock::now();
    // The order needs another program's input for about a second at most; the
    // times of its keys and clicks, in order, are what would be left of it.
    std::string found;
    const bool gone = PumpUntil(
        [&] {
            PumpFor(std::chrono::milliseconds(200));
            found = FindInMemory(times);
            return found.empty();
        },
        std::chrono::seconds(4));
    const long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - typed).count();
    EXPECT_TRUE(gone) << "still " << found << " " << ms << " ms after the last input";
    if (gone) std::printf("gone %lld ms after the last input\n", ms);
}

// An on-screen keyboard above MainWindow: a window kept above by the window
// manager, or one it does not manage at all.
struct WindowOnTop {
    const char* name;
    OtherProgram::Kind kind;
};

void PrintTo(const WindowOnTop& onTop, std::ostream* out) { *out << onTop.name; }

class AButtonHeldAboveMainWindow : public InputOfOtherPrograms, public ::testing::WithParamInterface<WindowOnTop> {};

TEST_P(AButtonHeldAboveMainWindow, HoldsNoKeyOfMainWindowBack) {
    GdkRectangle main{};
    gdk_window_get_origin(gtk_widget_get_window(CurrentWindow()->window()), &main.x, &main.y);
    main.width = gtk_widget_get_allocated_width(CurrentWindow()->window());
    main.height = gtk_widget_get_allocated_height(CurrentWindow()->window());
    OtherProgram keyboard;
    keyboard.Open(GetParam().kind,
                  GdkRectangle{main.x + main.width / 4, main.y + main.height / 4, main.width / 2, main.height / 2});
    gtk_window_present(GTK_WINDOW(CurrentWindow()->window()));
    ASSERT_TRUE(PumpUntil([] { return gtk_window_is_active(GTK_WINDOW(CurrentWindow()->window())); }));
    ASSERT_EQ(FocusedControl(), "按钮1");
    const GdkPoint key = keyboard.Middle();
    ASSERT_TRUE(key.x > main.x && key.x < main.x + main.width && key.y > main.y && key.y < main.y + main.height);

    Display* d = keyboard.display();
    XTestFakeMotionEvent(d, -1, key.x, key.y, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XFlush(d);
    unsigned button = 0;
    Time time = 0;
    ASSERT_TRUE(keyboard.Next(ButtonPress, &button, &time)) << "the press did not reach the window above";
    QueueKey(GDK_KEY_Tab);
    const bool moved = PumpUntil([] { return FocusedControl() == "按钮2"; }, std::chrono::seconds(3));
    Window root, child;
    int rx, ry, x, y;
    unsigned mask = 0;
    XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rx, &ry, &x, &y, &mask);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XFlush(d);
    EXPECT_TRUE(moved) << "Tab waited for the button above MainWindow";
    EXPECT_TRUE(mask & Button1Mask) << "the button came up before Tab was handled";
    SyncInput();
    EXPECT_EQ(FocusedControl(), "按钮2");
    EXPECT_TRUE(HandlerLog().empty());
}

INSTANTIATE_TEST_SUITE_P(InputOfOtherPrograms, AButtonHeldAboveMainWindow,
                         ::testing::Values(WindowOnTop{"KeptAboveByTheWindowManager", OtherProgram::Kind::KeptAbove},
                                           WindowOnTop{"OverrideRedirect", OtherProgram::Kind::OverrideRedirect}),
                         [](const ::testing::TestParamInfo<WindowOnTop>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace vantelo::test
