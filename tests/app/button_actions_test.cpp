// Every button as a user clicks it: link buttons fetch their address file anew
// and send the BrowserBox there; the other two hand an address to the default
// browser, which here is a recording stand-in found by the desktop's own lookup.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window_description.h"
#include "remote/content_addresses.h"
#include "tests/support/content_server.h"
#include "tests/support/controls.h"
#include "tests/support/desktop.h"
#include "tests/support/input_taken.h"
#include "tests/support/page.h"
#include "tests/support/recording_handler.h"
#include "tests/support/scripted_server.h"
#include "web/browser_view.h"
#include "window/controls.h"
#include "window/main_window.h"
#include "window/shell.h"

namespace vantelo::test {
namespace {

std::string Page(const std::string& title) { return "<html><head><title>" + title + "</title></head></html>"; }

GtkWidget* Button(const char* name) { return CurrentWindow()->Find(name)->widget; }

int Count(const std::vector<std::string>& log, const std::string& line) {
    int n = 0;
    for (const auto& l : log) n += l == line;
    return n;
}

class Buttons : public ::testing::Test {
protected:
    ContentServer server;
    RecordingHandler browser;
    void SetUp() override {
        server.Put("/index.html", Page("Home"));
        server.PutLinks();
        server.Put("/eyy/3.txt", "&Go");
        server.Put("/wangzhi.txt", "http://127.0.0.1/more.html\r\n");
        server.Start();
        LoadLauncher();
    }
};

TEST_F(Buttons, ALinkButtonFetchesItsAddressFileOnEveryClickAndTheBoxGoesThere) {
    ClickWidget(Button("按钮2"));
    EXPECT_TRUE(WaitForTitle(BoxView(), "page 2"));
    ClickWidget(Button("按钮2"));
    PumpFor(std::chrono::milliseconds(200));
    EXPECT_EQ(Count(server.Requests(), "GET /eyy/2wangzhi.txt HTTP/1.0"), 2);
    EXPECT_TRUE(PumpUntil([&] { return Count(server.Requests(), "GET /p2.html HTTP/1.1") == 2; }));

    // The server changes the file: the next click follows it; the caption stays.
    server.Put("/eyy/2wangzhi.txt", "http://127.0.0.1/p4.html");
    ClickWidget(Button("按钮2"));
    EXPECT_TRUE(WaitForTitle(BoxView(), "page 4"));
    EXPECT_EQ(LinkButton(2).caption, "link 2");
}

TEST_F(Buttons, SpaceAndTheAccessKeyClickToo) {
    PressKey(GDK_KEY_g, GDK_MOD1_MASK);  // 按钮3's caption is "&Go"
    EXPECT_TRUE(WaitForTitle(BoxView(), "page 3"));
    PressKey(GDK_KEY_space);  // 按钮1 has the focus
    EXPECT_TRUE(WaitForTitle(BoxView(), "page 1"));
}

TEST_F(Buttons, MoreResourcesHandsTheFetchedTextOnAndTheEditionButtonTheForum) {
    ClickWidget(Button("按钮6"));
    ASSERT_TRUE(browser.WaitFor(1));
    ClickWidget(Button("按钮7"));
    ClickWidget(Button("按钮7"));
    ASSERT_TRUE(browser.WaitFor(3));
    EXPECT_EQ(browser.Received(),
              (std::vector<std::string>{"http://127.0.0.1/more.html\r\n", "http://forum.vantelo.example/",
                                        "http://forum.vantelo.example/"}));
    EXPECT_EQ(Count(server.Requests(), "GET /wangzhi.txt HTTP/1.0"), 1);
    EXPECT_EQ(BrowserBox().browser->address(), "http://127.0.0.1");  // the box stays
}

TEST_F(Buttons, OnlyWebAddressesReachTheDesktop) {
    for (const std::string& text :
         {std::string("file:///etc/passwd"), std::string("javascript:alert(1)"), std::string("/usr/bin/xterm"),
          std::string("xterm.desktop"), std::string("/usr/share/applications/recording-browser.desktop"),
          std::string(""), std::string("\xB5\xE7\xD3\xB0")}) {
        server.Put("/wangzhi.txt", text);
        ClickWidget(Button("按钮6"));
    }
    server.Put("/wangzhi.txt", "HTTPS://secure.example/");
    ClickWidget(Button("按钮6"));
    ASSERT_TRUE(browser.WaitFor(1));
    PumpFor(std::chrono::milliseconds(500));
    EXPECT_EQ(browser.Received(), std::vector<std::string>{"HTTPS://secure.example/"});
    EXPECT_EQ(Count(server.Requests(), "GET /wangzhi.txt HTTP/1.0"), 8);
}

TEST(ButtonsUnreachable, LinkButtonsSayWhatCouldNotBeHadMoreOpensNothingTheForumStillOpens) {
    RecordingHandler browser;
    LoadLauncher();
    ClickWidget(Button("按钮1"));
    // Not the empty address: the box names the address file it could not fetch.
    EXPECT_TRUE(PumpUntil([] {
        return RunScript(BoxView(), "document.body ? document.body.innerText : ''").find("/eyy/1wangzhi.txt") !=
               std::string::npos;
    })) << RunScript(BoxView(), "document.body ? document.body.innerText : ''");
    EXPECT_EQ(BrowserBox().browser->address(), ContentBaseAddress());  // nothing written
    ClickWidget(Button("按钮6"));
    ClickWidget(Button("按钮7"));
    ASSERT_TRUE(browser.WaitFor(1));
    PumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(browser.Received(), std::vector<std::string>{"http://forum.vantelo.example/"});
}

TEST(ButtonsBehindASlowFetch, ClicksQueueAndRunAfterwardsInOrderNoneLostOrMerged) {
    StartDesktopAndShell();
    const InputTaken taken;
    // The first click's address file is answered only once the program has
    // taken the three clicks made after it: they arrive while its fetch runs.
    std::binary_semaphore firstAsked(0);
    std::atomic<bool> heldToTheEnd{true};
    ScriptedServer server(
        [&](int fd, const std::string& request) {
            const std::string line = request.substr(0, request.find("\r\n"));
            if (line.find("1wangzhi") != std::string::npos) {
                firstAsked.release();
                if (!taken.WaitFor(4, 0, std::chrono::seconds(25))) heldToTheEnd = false;
            }
            const auto n = line.find("wangzhi");
            const std::string body = n == std::string::npos ? ""
                                                            : "http://127.0.0.1/p" + line.substr(n - 1, 1) + ".html";
            ScriptedServer::Send(fd, Reply("200 OK", "", line.find(".html") != std::string::npos ? Page(line) : body));
        },
        80);
    LoadWindow(MainWindowDescription());
    WaitUntilSettled(CurrentWindow()->window());
    const GdkPoint first = CentreOf(Button("按钮1")), second = CentreOf(Button("按钮2")),
                   third = CentreOf(Button("按钮3"));
    // A person's hand, on a thread of its own while this one runs the loop:
    // the first click's handler is under way before the next clicks are made.
    bool fetching = false;
    std::thread user([&] {
        Hand hand;
        hand.Click(first);
        if (!(fetching = firstAsked.try_acquire_for(std::chrono::seconds(20)))) return;
        hand.Click(second);
        hand.Click(third);
        hand.Click(third);
    });
    PumpUntil(
        [&] {
            int n = 0;
            for (const auto& r : server.Requests()) n += r.find("wangzhi") != std::string::npos;
            return n == 4;
        },
        std::chrono::seconds(40));
    PumpFor(std::chrono::milliseconds(300));
    user.join();
    ASSERT_TRUE(fetching) << "the first click asked for no address file";
    EXPECT_TRUE(heldToTheEnd) << "the program did not take the later clicks while the first click's fetch ran";
    EXPECT_EQ(taken.duringFetch(), 3);
    std::vector<std::string> clicks;
    for (const auto& r : server.Requests())
        if (r.find("wangzhi") != std::string::npos) clicks.push_back(r.substr(0, r.find(" HTTP")));
    EXPECT_EQ(clicks, (std::vector<std::string>{"GET /eyy/1wangzhi.txt", "GET /eyy/2wangzhi.txt",
                                                "GET /eyy/3wangzhi.txt", "GET /eyy/3wangzhi.txt"}));
    EXPECT_EQ(BrowserBox().browser->address(), "http://127.0.0.1/p3.html");
}

struct SpinningPage {
    const char* name;
    const char* script;  // what the page runs, and never ends
};

void PrintTo(const SpinningPage& c, std::ostream* os) { *os << c.name; }

class PageThatSpins : public Buttons, public ::testing::WithParamInterface<SpinningPage> {};

// A page that never gives its process back holds the box only until the user
// asks for another page: the link button's navigation gets a new process.
TEST_P(PageThatSpins, ALinkButtonStillTakesTheBoxWhereTheUserAsked) {
    server.Put("/spin.html", "<html><head><title>spinning</title></head><body><script>setTimeout(function(){" +
                                 std::string(GetParam().script) + "}, 50)</script></body></html>");
    WriteBoxAddress("http://127.0.0.1/spin.html");
    ASSERT_TRUE(WaitForTitle(BoxView(), "spinning"));
    // Spinning by now: a script run in the page never comes back.
    PumpFor(std::chrono::milliseconds(300));
    bool answered = false;
    webkit_web_view_evaluate_javascript(
        BoxView(), "1", -1, nullptr, nullptr, nullptr,
        [](GObject*, GAsyncResult*, gpointer done) { *static_cast<bool*>(done) = true; }, &answered);
    PumpFor(std::chrono::milliseconds(500));
    ASSERT_FALSE(answered);
    ClickWidget(Button("按钮4"));
    EXPECT_TRUE(WaitForTitle(BoxView(), "page 4", 10)) << Title(BoxView());
    EXPECT_EQ(Count(server.Requests(), "GET /eyy/4wangzhi.txt HTTP/1.0"), 1);
}

const SpinningPage kSpinning[] = {
    {"EndlessLoop", "for(;;){}"},
    {"EndlessArithmetic", "var x=0;while(true){x=(x+1)%7}"},
    {"EndlessAlerts", "while(true)alert('again')"},
};

INSTANTIATE_TEST_SUITE_P(Scripts, PageThatSpins, ::testing::ValuesIn(kSpinning),
                         [](const ::testing::TestParamInfo<SpinningPage>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace vantelo::test
