// Content files larger than any the launcher is meant to read, against the
// whole launcher: a caption that never ends at start-up, an address file of
// 100 MB on a click, and one of exactly 2 MiB whose address still works. Each
// row's file comes from the scripted server; every other file is small.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/main_window_description.h"
#include "remote/content_addresses.h"
#include "tests/support/controls.h"
#include "tests/support/desktop.h"
#include "tests/support/page.h"
#include "tests/support/scripted_server.h"
#include "tests/support/tcp_sockets.h"
#include "web/browser_view.h"
#include "window/main_window.h"
#include "window/shell.h"

namespace vantelo::test {
namespace {

using Clock = std::chrono::steady_clock;

// A body that does not end: 1 MiB blocks until the launcher closes the
// connection (1 GiB at most, so that a launcher that keeps it all cannot take
// the machine with it).
void Endless(int fd) {
    const std::string block(1 << 20, 'E');
    ScriptedServer::Send(fd, Reply("200 OK", "", ""));
    for (int i = 0; i < 1024; ++i)
        for (std::size_t sent = 0; sent < block.size();) {
            const ssize_t n = send(fd, block.data() + sent, block.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
}

// An address file of `size` bytes, as announced: the address of page 1, a
// zero byte (where the launcher's text ends), and blanks up to the size.
std::function<void(int)> AddressFileOf(std::size_t size) {
    return [size](int fd) {
        const std::string address = std::string("http://127.0.0.1/p1.html") + '\0';
        ScriptedServer::Send(fd, Reply("200 OK", "Content-Length: " + std::to_string(size) + "\r\n", address));
        const std::string block(1 << 20, ' ');
        for (std::size_t sent = address.size(); sent < size; sent += block.size())
            ScriptedServer::Send(fd, block.substr(0, std::min(block.size(), size - sent)));
    };
}

// The peak resident size of this process (the launcher runs in it), in MiB,
// since the last reset.
long PeakMiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6)) >> 10;
    return -1;
}
long ResidentMiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6)) >> 10;
    return -1;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

std::string BoxText() { return RunScript(BoxView(), "document.body ? document.body.innerText : ''"); }

struct LimitCase {
    const char* name;
    const char* path;                  // the file out of the ordinary
    std::function<void(int fd)> body;  // how the server sends it
    int click;                         // the link button then clicked; 0 for none
    // What the user sees: the five captions, and after the click the box's
    // page, by its title or by what it says (with or without a retry button).
    std::vector<std::string> captions;
    const char* title;
    const char* says;
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

const std::vector<std::string> kAllCaptions = {"caption 1", "caption 2", "caption 3", "caption 4", "caption 5"};

// clang-format off
const LimitCase kCases[] = {
    {"EndlessCaptionAtStartUp",    "/eyy/2.txt",        Endless,                           0,
     {"caption 1", "", "caption 3", "caption 4", "caption 5"}, nullptr, nullptr},
    {"AddressFileOf100MB",         "/eyy/1wangzhi.txt", AddressFileOf(100'000'000),        1, kAllCaptions, nullptr, "2 MiB"},
    {"AddressFileOfExactly2MiB",   "/eyy/1wangzhi.txt", AddressFileOf(kAddressLimit),      1, kAllCaptions, "page 1", nullptr},
};
// clang-format on

// What this process may grow by while the launcher starts and the button is
// clicked: the window and the engine's UI side, and at most 2 MiB of a file.
constexpr long kMostGrowthMiB = 120;

class ContentLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ContentLimits, AFileOverItsLimitIsRefusedQuicklyAndTakesNoMemory) {
    const LimitCase& c = GetParam();
    ScriptedServer server(
        [&c](int fd, const std::string& request) {
            const std::string line = request.substr(0, request.find("\r\n"));
            // A connection opened ahead and closed unused asks for nothing.
            if (line.rfind("GET ", 0) != 0) return;
            const std::string path = line.substr(4, line.find(' ', 4) - 4);
            if (path == c.path) return c.body(fd);
            if (path.size() == 10 && path.rfind("/eyy/", 0) == 0)  // "/eyy/N.txt"
                return ScriptedServer::Send(fd, Reply("200 OK", "", "caption " + path.substr(5, 1)));
            ScriptedServer::Send(fd, Reply("200 OK", "Content-Type: text/html\r\n",
                                           HtmlPage(path == "/p1.html" ? "page 1" : "home")));
        },
        80);
    StartDesktopAndShell();
    ResetPeak();
    const long before = ResidentMiB();
    const auto start = Clock::now();
    LoadWindow(MainWindowDescription());
    const auto shown = Clock::now() - start;
    WaitUntilSettled(CurrentWindow()->window());
    EXPECT_LT(shown, kStartUpBudget + std::chrono::seconds(1)) << "the window came after the start-up budget";
    for (int n = 1; n <= 5; ++n) {
        const std::string& caption = LinkButton(n).caption;
        EXPECT_TRUE(caption == c.captions[n - 1])
            << "按钮" << n << " shows " << caption.size() << " bytes: \"" << caption.substr(0, 20) << "…\", not \""
            << c.captions[n - 1] << "\"";
    }

    if (c.click) {
        const auto clicked = Clock::now();
        ClickWidget(LinkButton(c.click).widget);
        if (c.title) {
            EXPECT_TRUE(WaitForTitle(BoxView(), c.title)) << "the box shows " << Title(BoxView());
        }
        if (c.says) {
            EXPECT_TRUE(PumpUntil([&] { return BoxText().find(c.says) != std::string::npos; }))
                << "the box shows \"" << Title(BoxView()) << "\", which says \"" << BoxText().substr(0, 300) << "\"";
            EXPECT_NE(BoxText().find(c.path), std::string::npos) << "the page does not name the file";
            EXPECT_EQ(RunScript(BoxView(), "String(!!document.getElementById('retry'))"), "false")
                << "a retry that cannot help is offered";
            EXPECT_LT(Clock::now() - clicked, std::chrono::seconds(3)) << "the page came late";
        }
    }
    const long growth = PeakMiB() - before;
#if !defined(__SANITIZE_ADDRESS__)  // its quarantine keeps freed memory on purpose; it checks for leaks instead
    EXPECT_LT(growth, kMostGrowthMiB) << "the launcher grew by " << growth << " MiB";
#endif
    EXPECT_TRUE(PumpUntil([] { return ClientConnectionsTo(80) == 0; })) << "a connection stays open";
    std::printf("| %s | grew by %ld MiB | window after %.2f s |\n", c.name, growth,
                std::chrono::duration<double>(shown).count());
}

INSTANTIATE_TEST_SUITE_P(Files, ContentLimits, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantelo::test
