// Page processes that keep ending, as a broken driver, the sandbox or memory
// pressure ends them: the box gives the error page once and then waits for the
// user instead of starting process after process. And an address on a port
// the engine refuses gets the error page, not a white box.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "platform/desktop_language.h"
#include "tests/support/content_server.h"
#include "tests/support/desktop.h"
#include "tests/support/page.h"
#include "tests/support/processes.h"
#include "web/error_page.h"
#include "window/controls.h"
#include "window/main_window.h"
#include "window/shell.h"

namespace vantelo::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kErrorTitle = "无法打开此页";  // the desktop's language here is unset: Chinese

// Kills every page process some time after it first shows, as a driver or the
// sandbox that ends every page would: after a delay drawn between `least` and
// `most`. It counts the processes it saw.
class PageProcessKiller {
public:
    PageProcessKiller(std::chrono::milliseconds least, std::chrono::milliseconds most)
        : least_(least), most_(most), thread_([this] { Run(); }) {}
    ~PageProcessKiller() { Stop(); }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    int Seen() {
        std::lock_guard lock(mutex_);
        return static_cast<int>(seen_.size());
    }

private:
    void Run() {
        std::mt19937 random(12345);
        std::map<pid_t, Clock::time_point> due;
        while (!stop_) {
            const auto now = Clock::now();
            for (pid_t pid : OurPageProcesses()) {
                std::lock_guard lock(mutex_);
                if (!seen_.insert(pid).second) continue;
                std::uniform_int_distribution<long> delay(least_.count(), most_.count());
                due[pid] = now + std::chrono::milliseconds(delay(random));
            }
            for (auto it = due.begin(); it != due.end();) {
                if (Clock::now() < it->second) {
                    ++it;
                    continue;
                }
                kill(it->first, SIGKILL);
                it = due.erase(it);
            }
            std::this_thread::sleep_for(20ms);
        }
    }
    std::chrono::milliseconds least_, most_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::set<pid_t> seen_;
    std::thread thread_;
};

class PageRecovery : public ::testing::Test {
protected:
    ContentServer server{80};
    void SetUp() override { server.Put("/index.html", HtmlPage("Home", "<p id=p>home</p>")); }
    void Load() {
        server.Start();
        ASSERT_TRUE(LoadLauncherShowing("Home"));
    }
    int HomeRequests() { return server.Count("GET / "); }
    std::string PageText() { return RunScript(BoxView(), "document.body.innerText"); }
};

// Every page process ends a second after it starts: one reload, one error
// page, then nothing more until the user writes an address.
TEST_F(PageRecovery, WhenEveryPageProcessDiesTheBoxStopsAfterTheErrorPageUntilTheUserActs) {
    Load();
    // Not sooner: the engine aborts the launcher for a process killed before it
    // has told its number, which a loaded machine can make take half a second.
    PageProcessKiller killer(1000ms, 1500ms);
    // The home page's process, then the reload's, then the error page's.
    ASSERT_TRUE(PumpUntil([&] { return killer.Seen() >= 3; }, 15s)) << killer.Seen();
    PumpFor(15s);                  // a bounded wait for processes that must not start
    EXPECT_LE(killer.Seen(), 4);   // the engine may give the error page a process of its own
    EXPECT_EQ(HomeRequests(), 2);  // the first load and one reload
    ASSERT_NE(CurrentWindow()->window(), nullptr);

    killer.Stop();
    WriteBoxAddress(server.Base() + "/");  // the user acts: the page comes back
    EXPECT_TRUE(WaitForTitle(BoxView(), "Home"));
}

// A page that ends every 11 s: 10 s of quiet are asked after the first end,
// 20 s after the second, so the third end comes too soon and the error page
// shows instead of a load every 11 s for ever.
TEST_F(PageRecovery, APageThatDiesEveryElevenSecondsGetsTheErrorPageNotAReloadForEver) {
    Load();
    PageProcessKiller killer(11s, 11s);
    ASSERT_TRUE(PumpUntil([&] { return HomeRequests() == 3; }, 30s));  // the first two ends reload
    ASSERT_TRUE(WaitForTitle(BoxView(), kErrorTitle, 20));             // the third shows the error page
    EXPECT_NE(PageText().find("进程"), std::string::npos) << PageText();
    PumpFor(15s);  // the error page's own process ends too: nothing more loads
    EXPECT_EQ(HomeRequests(), 3);
    killer.Stop();
    ASSERT_NE(CurrentWindow()->window(), nullptr);
}

// The engine refuses some ports outright (1, 25, 6000 and more), with a
// policy error of its own before any connection.
TEST_F(PageRecovery, AnAddressOnARefusedPortShowsTheErrorPageWithItsReasonAndNoRetry) {
    Load();
    WriteBoxAddress("http://127.0.0.1:1/film.html");
    ASSERT_TRUE(WaitForTitle(BoxView(), kErrorTitle, 10));
    const std::string text = PageText();
    EXPECT_NE(text.find("端口"), std::string::npos) << text;
    EXPECT_NE(text.find("http://127.0.0.1:1/film.html"), std::string::npos) << text;
    // Asking again would be refused again: no retry is offered.
    EXPECT_EQ(RunScript(BoxView(), "document.getElementById('retry') ? 'retry' : 'none'"), "none");
    // Back to a good address, the box is as before.
    WriteBoxAddress(server.Base() + "/");
    EXPECT_TRUE(WaitForTitle(BoxView(), "Home"));
}

// A page's own link to an address of a kind the engine knows no way to
// load: the same refusal, and no retry that could only fail again.
TEST_F(PageRecovery, APagesLinkOfAnUnknownKindShowsTheRefusalWithoutRetry) {
    server.Put("/index.html", HtmlPage("Home", "<a id=odd href='vantelo-unknown:film/1'>film</a>"));
    Load();
    ClickElement(BoxView(), "odd");
    ASSERT_TRUE(WaitForTitle(BoxView(), kErrorTitle, 10)) << Title(BoxView());
    EXPECT_NE(PageText().find(ReasonForRefusedAddress(DesktopLanguage())), std::string::npos) << PageText();
    EXPECT_EQ(RunScript(BoxView(), "document.getElementById('retry') ? 'retry' : 'none'"), "none");
}

}  // namespace
}  // namespace vantelo::test
