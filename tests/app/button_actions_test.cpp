// Every button as a user clicks it: link buttons fetch their address file anew
// and send the BrowserBox there; the other two hand an address to the default
// browser, which here is a recording stand-in found by the desktop's own lookup.
// Clicks and keys made while a click's fetch runs, a click the window manager
// holds back among them, are handled afterwards in the order they were made.
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <semaphore>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window_description.h"
#include "base/fetch_in_progress.h"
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

// Last: X11's macros (None, Bool) would break the test framework's own names.
#include <X11/Xlib.h>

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

// A screen reader reads the labels with the buttons they are about: "26号更新："
// labels each link button, the nightly note describes it; both ways.
TEST_F(Buttons, TheLabelsAreTiedToTheLinkButtonsForAScreenReader) {
    auto related = [](Control& from, AtkRelationType type, Control& to) {
        AtkRelationSet* set = atk_object_ref_relation_set(gtk_widget_get_accessible(from.widget));
        AtkRelation* relation = atk_relation_set_get_relation_by_type(set, type);
        bool found = false;
        GPtrArray* targets = relation ? atk_relation_get_target(relation) : nullptr;
        for (guint i = 0; targets && i < targets->len; ++i)
            found = found || g_ptr_array_index(targets, i) == gtk_widget_get_accessible(to.widget);
        g_object_unref(set);
        return found;
    };
    Control& updated = *CurrentWindow()->Find("标签1");  // 26号更新：
    Control& nightly = *CurrentWindow()->Find("标签2");  // 每晚12点软件按钮+网站同步更新
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(related(LinkButton(n), ATK_RELATION_LABELLED_BY, updated));
        EXPECT_TRUE(related(updated, ATK_RELATION_LABEL_FOR, LinkButton(n)));
        EXPECT_TRUE(related(LinkButton(n), ATK_RELATION_DESCRIBED_BY, nightly));
        EXPECT_TRUE(related(nightly, ATK_RELATION_DESCRIPTION_FOR, LinkButton(n)));
    }
    // Not the buttons they are not about.
    EXPECT_FALSE(related(MoreResourcesButton(), ATK_RELATION_LABELLED_BY, updated));
}

// The browser starts in the folder the launcher was started in, as a program
// started from there would, not in the launcher's own program folder.
TEST(HandOver, TheProgramStartsInTheFolderTheUserStartedTheLauncherIn) {
    ContentServer server;
    server.Put("/index.html", Page("Home"));
    server.PutLinks();
    server.Start();
    RecordingHandler browser;
    const std::filesystem::path user = std::filesystem::canonical(std::getenv("HOME"));
    std::filesystem::current_path(user);
    LoadLauncher();
    ASSERT_NE(std::filesystem::current_path(), user);  // the launcher is in its own folder
    ClickWidget(Button("按钮7"));
    ASSERT_TRUE(browser.WaitFor(1));
    EXPECT_EQ(browser.WorkingFolder(), user.string());
}

// The content server behind which clicks queue: each button's address file
// names its page (p1.html for 按钮1), and the first click's is answered only
// once the program has taken the presses and keys the user makes after it, so
// that they all arrive while its fetch runs.
class SlowFirstFetch {
public:
    // The first fetch is answered once the program has taken `buttons`
    // pointer presses, the first click's included, and `keys` key presses.
    SlowFirstFetch(const InputTaken& taken, int buttons, int keys)
        : server_(
              [this, &taken, buttons, keys](int fd, const std::string& request) {
                  const std::string line = request.substr(0, request.find("\r\n"));
                  if (line.find("1wangzhi") != std::string::npos && !firstAnswered_.exchange(true)) {
                      firstAsked_.release();
                      if (!taken.WaitFor(buttons, keys, std::chrono::seconds(25))) heldToTheEnd_ = false;
                  }
                  const auto n = line.find("wangzhi");
                  const std::string body =
                      n == std::string::npos ? "" : "http://127.0.0.1/p" + line.substr(n - 1, 1) + ".html";
                  ScriptedServer::Send(fd, Reply("200 OK", "",
                                                 line.find(".html") != std::string::npos ? Page(line) : body));
              },
              80) {}

    // From the user's thread: waits until the first click's address file was
    // asked for (20 s at most); whether it was.
    bool WaitUntilAsked() { return firstAsked_.try_acquire_for(std::chrono::seconds(20)); }
    // Whether the program took the user's input while the first fetch ran.
    bool heldToTheEnd() const { return heldToTheEnd_; }
    // The address files asked for, in order: "GET /eyy/1wangzhi.txt".
    std::vector<std::string> AddressFilesAsked() const {
        std::vector<std::string> asked;
        for (const auto& r : server_.Requests())
            if (r.find("wangzhi") != std::string::npos) asked.push_back(r.substr(0, r.find(" HTTP")));
        return asked;
    }

private:
    std::binary_semaphore firstAsked_{0};
    std::atomic<bool> firstAnswered_{false};
    std::atomic<bool> heldToTheEnd_{true};
    ScriptedServer server_;  // last: its thread ends before what it writes to
};

TEST(ButtonsBehindASlowFetch, ClicksQueueAndRunAfterwardsInOrderNoneLostOrMerged) {
    StartDesktopAndShell();
    const InputTaken taken;
    // The first click's fetch runs until the program has taken the three
    // clicks made after it.
    SlowFirstFetch server(taken, 4, 0);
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
        if (!(fetching = server.WaitUntilAsked())) return;
        hand.Click(second);
        hand.Click(third);
        hand.Click(third);
    });
    PumpUntil([&] { return server.AddressFilesAsked().size() == 4; }, std::chrono::seconds(40));
    PumpFor(std::chrono::milliseconds(300));
    user.join();
    ASSERT_TRUE(fetching) << "the first click asked for no address file";
    EXPECT_TRUE(server.heldToTheEnd()) << "the program did not take the later clicks while the first click's fetch ran";
    EXPECT_EQ(taken.duringFetch(), 3);
    EXPECT_EQ(server.AddressFilesAsked(), (std::vector<std::string>{"GET /eyy/1wangzhi.txt", "GET /eyy/2wangzhi.txt",
                                                                    "GET /eyy/3wangzhi.txt", "GET /eyy/3wangzhi.txt"}));
    EXPECT_EQ(BrowserBox().browser->address(), "http://127.0.0.1/p3.html");
}

// A window manager's hold on the first pointer button, as one takes it to
// focus a window on a click: a synchronous grab, here on the root window from
// an X connection of its own, so that it comes before the grabs the real
// window manager has on the windows below it. The X server stops a press at
// the grab and freezes the pointer, the release behind it, while keys go on
// to the window with the focus, until LetThrough replays the press to the
// window under the pointer, which gets it with its own stamp after the keys
// made later. Made, used and dropped on one thread; dropping it ends the hold.
class PressHeldBack {
public:
    PressHeldBack() : display_(XOpenDisplay(DisplayName().c_str())) {
        if (!display_) throw std::runtime_error("the hold's connection to the X server");
        XGrabButton(display_, Button1, AnyModifier, DefaultRootWindow(display_), False,
                    ButtonPressMask | ButtonReleaseMask, GrabModeSync, GrabModeAsync, None, None);
        XSync(display_, False);
    }
    ~PressHeldBack() { XCloseDisplay(display_); }
    PressHeldBack(const PressHeldBack&) = delete;
    PressHeldBack& operator=(const PressHeldBack&) = delete;

    // Waits until a press has stopped at the grab, `limit` at most; whether one did.
    bool WaitForPress(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            while (XPending(display_)) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == ButtonPress) return true;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{ConnectionNumber(display_), POLLIN, 0};
            poll(&p, 1, static_cast<int>(left.count()));
        }
    }

    // Lets the press through, as the window manager does once it has seen it;
    // no later press stops here.
    void LetThrough() {
        XUngrabButton(display_, Button1, AnyModifier, DefaultRootWindow(display_));
        XAllowEvents(display_, ReplayPointer, CurrentTime);
        XSync(display_, False);
    }

private:
    Display* display_;
};

// While 按钮1's fetch runs, the user clicks 按钮2, whose press the window
// manager holds back, and a moment later presses Space, which the program
// takes at once; then the press goes through, after Space. Both wait for the
// fetch and then go in the order the user made them: the click focuses 按钮2
// and Space clicks it again. Space first would click 按钮1 again.
TEST(ButtonsBehindASlowFetch, AClickTheWindowManagerHeldBackGoesBeforeTheKeysMadeAfterIt) {
    StartDesktopAndShell();
    const InputTaken taken;
    // Answered once the program has taken both clicks and Space.
    SlowFirstFetch server(taken, 2, 1);
    LoadWindow(MainWindowDescription());
    WaitUntilSettled(CurrentWindow()->window());
    const GdkPoint first = CentreOf(Button("按钮1")), second = CentreOf(Button("按钮2"));
    // The hand and the window manager's hold, on a thread of their own.
    bool fetching = false, pressHeld = false, keyTakenMeanwhile = false;
    int buttonsTakenMeanwhile = -1;
    std::thread user([&] {
        Hand hand;
        hand.Click(first);
        if (!(fetching = server.WaitUntilAsked())) return;
        PressHeldBack hold;
        hand.Click(second);
        if (!(pressHeld = hold.WaitForPress(std::chrono::seconds(10)))) return;
        // Space a moment after the click, in a later millisecond of the
        // server's clock: the two stamps alone say which came first.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        hand.Key(GDK_KEY_space, 10);
        keyTakenMeanwhile = taken.WaitFor(1, 1, std::chrono::seconds(10));
        buttonsTakenMeanwhile = taken.buttons();
        hold.LetThrough();
    });
    PumpUntil([&] { return server.AddressFilesAsked().size() >= 3 && !FetchWaitRunning(); }, std::chrono::seconds(40));
    user.join();
    WaitForKeysHeldBack();  // whatever input still waited has been handled
    ASSERT_TRUE(fetching) << "the first click asked for no address file";
    ASSERT_TRUE(pressHeld) << "the press did not stop at the window manager's hold";
    EXPECT_TRUE(keyTakenMeanwhile) << "the program did not take Space while the press was held back";
    EXPECT_EQ(buttonsTakenMeanwhile, 1) << "the held press reached the program before it was let through";
    EXPECT_TRUE(server.heldToTheEnd()) << "the program did not take the held click and Space while the fetch ran";
    EXPECT_EQ(taken.duringFetch(), 2);
    EXPECT_EQ(server.AddressFilesAsked(),
              (std::vector<std::string>{"GET /eyy/1wangzhi.txt", "GET /eyy/2wangzhi.txt", "GET /eyy/2wangzhi.txt"}));
}

// The same with no fetch running: Space waits for the press the window
// manager holds back, and goes after it, though the X server tells of the
// hold's end (the pointer's crossing, stamped as the hold ends) before it
// hands the press on.
TEST(ButtonsWithNoFetch, AClickTheWindowManagerHeldBackGoesBeforeTheKeysMadeAfterIt) {
    StartDesktopAndShell();
    const InputTaken taken;
    SlowFirstFetch server(taken, 0, 0);  // answers at once: nothing here clicks 按钮1
    LoadWindow(MainWindowDescription());
    WaitUntilSettled(CurrentWindow()->window());
    ASSERT_EQ(FocusedControl(), "按钮1");
    const GdkPoint second = CentreOf(Button("按钮2"));
    bool pressHeld = false, keyTakenMeanwhile = false;
    int buttonsTakenMeanwhile = -1;
    std::thread user([&] {
        Hand hand;
        PressHeldBack hold;
        hand.Click(second);
        if (!(pressHeld = hold.WaitForPress(std::chrono::seconds(10)))) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a later millisecond
        hand.Key(GDK_KEY_space, 10);
        keyTakenMeanwhile = taken.WaitFor(0, 1, std::chrono::seconds(10));
        buttonsTakenMeanwhile = taken.buttons();
        hold.LetThrough();
    });
    PumpUntil([&] { return server.AddressFilesAsked().size() >= 2 && !FetchWaitRunning(); }, std::chrono::seconds(20));
    user.join();
    WaitForKeysHeldBack();
    ASSERT_TRUE(pressHeld) << "the press did not stop at the window manager's hold";
    EXPECT_TRUE(keyTakenMeanwhile) << "the program did not take Space while the press was held back";
    EXPECT_EQ(buttonsTakenMeanwhile, 0) << "the held press reached the program before it was let through";
    EXPECT_EQ(server.AddressFilesAsked(), (std::vector<std::string>{"GET /eyy/2wangzhi.txt", "GET /eyy/2wangzhi.txt"}));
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

// A film in a pop-up of the same site shares the spinning page's process:
// when the launcher ends that process for the user's click, the pop-up's page
// comes back, not a grey window.
TEST_F(Buttons, APopUpSharingASpinningPagesProcessComesBackWhenTheLauncherEndsIt) {
    server.Put("/opener.html", "<html><head><title>opener</title></head><body><button "
                               "onclick=\"window.open('/film.html')\" style='position:fixed;left:0;top:0;"
                               "width:100%;height:100%'>film</button></body></html>");
    server.Put("/film.html", "<html><head><title>film</title></head><body>film</body></html>");
    WriteBoxAddress("http://127.0.0.1/opener.html");
    ASSERT_TRUE(WaitForTitle(BoxView(), "opener"));
    ClickWidget(BrowserBox().widget);
    ASSERT_TRUE(PumpUntil([] { return OpenPageWindowCount() == 1; }));
    WebKitWebView* popUp = PageWindowViews().front();
    ASSERT_TRUE(WaitForTitle(popUp, "film"));
    ASSERT_EQ(Count(server.Requests(), "GET /film.html HTTP/1.1"), 1);
    // The opener spins; the user asks for another page in the box.
    RunScript(BoxView(), "setTimeout(function(){for(;;){}}, 50)");
    PumpFor(std::chrono::milliseconds(300));
    gtk_window_present(GTK_WINDOW(CurrentWindow()->window()));
    ASSERT_TRUE(PumpUntil([] { return gtk_window_is_active(GTK_WINDOW(CurrentWindow()->window())); }));
    ClickWidget(Button("按钮4"));
    EXPECT_TRUE(WaitForTitle(BoxView(), "page 4", 10)) << Title(BoxView());
    // The pop-up asked for its page again, in a process of its own.
    EXPECT_TRUE(PumpUntil([&] { return Count(server.Requests(), "GET /film.html HTTP/1.1") == 2; }));
    EXPECT_TRUE(WaitForTitle(popUp, "film"));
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
