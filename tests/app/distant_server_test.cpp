// The content server far away, slow or gone: the start-up requests keep their
// order and bytes while their connections open together and the page loads;
// the window shows within its budget whatever the server does; captions the
// network kept away come once it is back; a click whose address could not be
// had says so and can be tried again; and the box opens web addresses only.
#include <gtest/gtest.h>
#include <gio/gio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window_description.h"
#include "base/fetch_in_progress.h"
#include "platform/desktop_language.h"
#include "tests/support/content_server.h"
#include "tests/support/controls.h"
#include "tests/support/desktop.h"
#include "tests/support/network_delay.h"
#include "tests/support/page.h"
#include "tests/support/scripted_server.h"
#include "web/error_page.h"
#include "window/controls.h"
#include "window/main_window.h"
#include "window/shell.h"

namespace vantelo::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Event = ScriptedServer::Event;

std::string FirstLine(const std::string& request) { return request.substr(0, request.find("\r\n")); }

std::string CaptionRequest(int n) {
    return "GET /eyy/" + std::to_string(n) +
           ".txt HTTP/1.0\r\n"
           "Host: 127.0.0.1\r\n"
           "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n"
           "Accept: */*\r\n"
           "\r\n";
}

std::vector<std::string> Captions() {
    std::vector<std::string> captions;
    for (int n = 1; n <= 5; ++n) captions.push_back(LinkButton(n).caption);
    return captions;
}

std::string BoxText() { return RunScript(BoxView(), "document.body ? document.body.innerText : ''"); }

TEST(DistantServer, TheFiveRequestsKeepTheirOrderAndBytesWhileTheConnectionsOpenTogetherAndThePageLoads) {
    ScriptedServer server(
        [](int fd, const std::string& request) {
            const bool caption = request.find("GET /eyy/") == 0;
            if (caption) std::this_thread::sleep_for(150ms);  // the server takes its time over each
            ScriptedServer::Send(fd, Reply("200 OK", "Content-Type: text/html\r\n",
                                           caption ? "caption " + request.substr(9, 1) : HtmlPage("Home")));
        },
        80);
    const NetworkDelay delay(80, 100ms);  // 200 ms a round trip
    ASSERT_TRUE(delay.ok());
    StartDesktopAndShell();
    LoadWindow(MainWindowDescription());
    EXPECT_EQ(Captions(), (std::vector<std::string>{"caption 1", "caption 2", "caption 3", "caption 4", "caption 5"}));

    const std::vector<Event> timeline = server.Timeline();
    auto requested = [&](const std::string& line) {
        return std::find_if(timeline.begin(), timeline.end(),
                            [&](const Event& e) { return e.kind == Event::Requested && FirstLine(e.request) == line; });
    };
    auto at = [&](Event::Kind kind, int connection) {
        return std::find_if(timeline.begin(), timeline.end(),
                            [&](const Event& e) { return e.kind == kind && e.connection == connection; })
            ->at;
    };
    std::vector<Clock::time_point> sent;
    for (int n = 1; n <= 5; ++n) {
        const auto request = requested("GET /eyy/" + std::to_string(n) + ".txt HTTP/1.0");
        ASSERT_NE(request, timeline.end()) << "caption " << n;
        EXPECT_EQ(request->request, CaptionRequest(n));
        // Its connection was opened with the first one: the server had taken
        // it before the first response ended (a round trip and the server's
        // 150 ms after the first was taken), where one at a time would have
        // asked for it only then. An order, not a time: it holds on a loaded
        // machine as on a quiet one.
        const auto first = requested("GET /eyy/1.txt HTTP/1.0")->connection;
        EXPECT_LT(at(Event::Accepted, request->connection), at(Event::Closed, first)) << n;
        // It went out only once the response before it had ended.
        if (n > 1) {
            const auto before = requested("GET /eyy/" + std::to_string(n - 1) + ".txt HTTP/1.0");
            EXPECT_GT(request->at, at(Event::Closed, before->connection)) << n;
        }
        sent.push_back(request->at);
    }
    EXPECT_TRUE(std::is_sorted(sent.begin(), sent.end()));
    // The engine did not wait for the captions: the page was asked for first.
    const auto page = requested("GET / HTTP/1.1");
    ASSERT_NE(page, timeline.end());
    EXPECT_LT(page->at, sent.back());
    EXPECT_TRUE(WaitForTitle(BoxView(), "Home"));
}

// A server that answers nothing in time, however it fails to.
struct BudgetCase {
    const char* name;
    enum Kind { Dropped, Refused, Silent, AByteASecond } kind;
};

class StartUpBudget : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(StartUpBudget, TheWindowShowsInTimeWithTheCaptionsItCouldGet) {
    const BudgetCase& c = GetParam();
    std::unique_ptr<ScriptedServer> server;
    std::unique_ptr<DroppedPort> dropped;
    if (c.kind == BudgetCase::Dropped) {
        server = std::make_unique<ScriptedServer>([](int, const std::string&) {}, 80);
        dropped = std::make_unique<DroppedPort>(80);
        ASSERT_TRUE(dropped->ok());
    } else if (c.kind != BudgetCase::Refused) {
        const bool trickle = c.kind == BudgetCase::AByteASecond;
        server = std::make_unique<ScriptedServer>(
            [trickle, &server](int fd, const std::string&) {
                if (trickle) ScriptedServer::Send(fd, "HTTP/1.0 200 OK\r\nContent-Length: 20\r\n\r\n");
                for (int i = 0; i < 20 && !server->stopping(); ++i) {
                    std::this_thread::sleep_for(1s);
                    if (trickle) ScriptedServer::Send(fd, std::string(1, static_cast<char>('a' + i)));
                }
            },
            80);
    }
    StartDesktopAndShell();
    const Clock::time_point start = Clock::now();
    LoadWindow(MainWindowDescription());
    const auto shown = Clock::now() - start;
    ASSERT_TRUE(CurrentWindow() && CurrentWindow()->window());
    EXPECT_TRUE(gtk_widget_get_mapped(CurrentWindow()->window()));
    EXPECT_LT(shown, kStartUpBudget) << std::chrono::duration_cast<std::chrono::milliseconds>(shown).count() << " ms";
    std::printf("| %s | window shown after %lld ms |\n", c.name,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(shown).count()));

    const std::vector<std::string> captions = Captions();
    if (c.kind == BudgetCase::AByteASecond) {
        // The first file's bytes so far; the others were never asked for.
        EXPECT_FALSE(captions[0].empty());
        EXPECT_EQ(std::string("abcdefgh").substr(0, captions[0].size()), captions[0]);
        std::vector<std::string> asked;
        for (const std::string& request : server->Requests())
            if (request.find("GET /eyy/") == 0) asked.push_back(FirstLine(request));
        EXPECT_EQ(asked, std::vector<std::string>{"GET /eyy/1.txt HTTP/1.0"});
        for (int n = 1; n < 5; ++n) EXPECT_EQ(captions[n], "") << n + 1;
    } else {
        EXPECT_EQ(captions, std::vector<std::string>(5, ""));
    }
    // The window is the user's at once: a click on it is handled.
    ClickWidget(EditionButton().widget);
}

INSTANTIATE_TEST_SUITE_P(Servers, StartUpBudget,
                         ::testing::Values(BudgetCase{"packets dropped", BudgetCase::Dropped},
                                           BudgetCase{"connection refused", BudgetCase::Refused},
                                           BudgetCase{"accepted and silent", BudgetCase::Silent},
                                           BudgetCase{"a byte a second", BudgetCase::AByteASecond}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

class ContentServerComesBack : public ::testing::Test {
protected:
    ContentServer server;
    void SetUp() override {
        server.Put("/index.html", HtmlPage("Home"));
        server.PutLinks();
    }
};

TEST_F(ContentServerComesBack, CaptionsKeptAwayComeInOrderWhenTheHomePageLoadsAgain) {
    StartDesktopAndShell();
    LoadWindow(MainWindowDescription());  // nothing listens yet
    WaitUntilSettled(CurrentWindow()->window());
    EXPECT_EQ(Captions(), std::vector<std::string>(5, ""));
    ASSERT_TRUE(PumpUntil([] { return RunScript(BoxView(), "document.getElementById('retry') ? 'y' : ''") == "y"; }));

    server.Start();
    RunScript(BoxView(), "document.getElementById('retry').click()");
    EXPECT_TRUE(WaitForTitle(BoxView(), "Home"));
    EXPECT_TRUE(PumpUntil([] { return Captions()[4] == "link 5"; }));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"link 1", "link 2", "link 3", "link 4", "link 5"}));
    std::vector<std::string> asked;
    for (const std::string& line : server.Requests())
        if (line.find("/eyy/") != std::string::npos) asked.push_back(line);
    EXPECT_EQ(asked,
              (std::vector<std::string>{"GET /eyy/1.txt HTTP/1.0", "GET /eyy/2.txt HTTP/1.0", "GET /eyy/3.txt HTTP/1.0",
                                        "GET /eyy/4.txt HTTP/1.0", "GET /eyy/5.txt HTTP/1.0"}));
}

TEST_F(ContentServerComesBack, AClickWhoseAddressCouldNotBeHadSaysSoAndItsRetryClicksAgain) {
    server.Start();
    ASSERT_TRUE(LoadLauncherShowing("Home"));
    server.Stop();

    ClickWidget(LinkButton(2).widget);
    ASSERT_TRUE(PumpUntil([] { return BoxText().find("/eyy/2wangzhi.txt") != std::string::npos; }));
    GError* refused = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, "");
    EXPECT_NE(BoxText().find(ReasonForLoadError(DesktopLanguage(), refused)), std::string::npos) << BoxText();
    g_error_free(refused);

    server.Start();
    // Clicked again while the first retry's fetch runs: one retry, one fetch.
    RunScript(BoxView(), "const b = document.getElementById('retry'); b.click(); setTimeout(() => b.click(), 20)");
    EXPECT_TRUE(WaitForTitle(BoxView(), "page 2"));
    const std::vector<std::string> requests = server.Requests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "GET /eyy/2wangzhi.txt HTTP/1.0"), 1);
}

// The retry of a click whose address could not be had is the user's: a
// pop-up of another site, opened by a click so that it keeps its opener,
// sends the box to the failing address file every 100 ms, and no fetch
// comes of it (the box just goes there); the window stays the user's.
TEST(UnfetchedAddressRetry, IsTheUsersNotThatOfAPageSendingTheBoxToTheFile) {
    std::atomic<int> fetches{0};  // the launcher's own, HTTP/1.0; the engine asks with 1.1
    std::atomic<int> sentThere{0};
    ScriptedServer server(
        [&](int fd, const std::string& request) {
            if (request.rfind("GET /eyy/2wangzhi.txt HTTP/1.0", 0) == 0) {
                ++fetches;
                ScriptedServer::Reset(fd);
            } else if (request.rfind("GET /eyy/2wangzhi.txt", 0) == 0) {
                ++sentThere;
                ScriptedServer::Send(fd, Reply("404 Not Found", "", "no"));
            } else if (request.rfind("GET /eyy/1wangzhi.txt", 0) == 0) {
                ScriptedServer::Send(fd, Reply("200 OK", "", "http://127.0.0.1/p1.html"));
            } else if (request.rfind("GET /eyy/", 0) == 0) {
                ScriptedServer::Send(fd, Reply("200 OK", "", "x"));
            } else if (request.rfind("GET /popup.html", 0) == 0) {
                ScriptedServer::Send(fd, Reply("200 OK", "Content-Type: text/html\r\n",
                                               HtmlPage("popup", "<script>setInterval(() => { opener.location = "
                                                                 "'http://127.0.0.1/eyy/2wangzhi.txt'; }, 100)"
                                                                 "</script>")));
            } else {
                ScriptedServer::Send(
                    fd,
                    Reply("200 OK", "Content-Type: text/html\r\n",
                          HtmlPage("Home", "<button onclick=\"window.open('http://localhost/popup.html')\" "
                                           "style='position:fixed;left:0;top:0;width:100%;height:100%'>go</button>")));
            }
        },
        80);
    ASSERT_TRUE(LoadLauncherShowing("Home"));
    // The pop-up, opened by the user's click on the page.
    ClickWidget(BrowserBox().widget);
    ASSERT_TRUE(PumpUntil([] { return OpenPageWindowCount() == 1; }));
    ASSERT_TRUE(PumpUntil([&] { return sentThere >= 1; }));
    // The click whose file cannot be had, on MainWindow back in front of the
    // pop-up (centred over it): its page, with its retry, is what the
    // pop-up's next navigations find in the box.
    gtk_window_present(GTK_WINDOW(CurrentWindow()->window()));
    ASSERT_TRUE(PumpUntil([] { return gtk_window_is_active(GTK_WINDOW(CurrentWindow()->window())); }));
    ClickWidget(LinkButton(2).widget);
    ASSERT_TRUE(PumpUntil([&] { return fetches >= 1; }));
    const int before = sentThere;
    ASSERT_TRUE(PumpUntil([&] { return sentThere >= before + 5; }, 20s))
        << sentThere - before << " navigations to the file, " << fetches << " fetches of it";
    EXPECT_EQ(fetches, 1);
    // The window answers: another button's click is handled at once.
    ClickWidget(LinkButton(1).widget);
    EXPECT_TRUE(PumpUntil([&] {
        for (const std::string& line : server.Requests())
            if (line.rfind("GET /eyy/1wangzhi.txt HTTP/1.0", 0) == 0) return true;
        return false;
    }));
}

// The retry clicked again while its fetch runs: one retry, one fetch.
TEST(UnfetchedAddressRetry, ClickedAgainWhileItRunsIsOneRetry) {
    std::atomic<int> fetches{0};
    ScriptedServer server(
        [&](int fd, const std::string& request) {
            if (request.rfind("GET /eyy/2wangzhi.txt HTTP/1.0", 0) == 0) {
                // The retry's fetch takes a second, long enough for a second click.
                if (++fetches > 1) std::this_thread::sleep_for(1s);
                ScriptedServer::Reset(fd);
            } else if (request.rfind("GET /eyy/", 0) == 0) {
                ScriptedServer::Send(fd, Reply("200 OK", "", "x"));
            } else {
                ScriptedServer::Send(fd, Reply("200 OK", "Content-Type: text/html\r\n", HtmlPage("Home")));
            }
        },
        80);
    ASSERT_TRUE(LoadLauncherShowing("Home"));
    ClickWidget(LinkButton(2).widget);
    ASSERT_TRUE(PumpUntil([] { return RunScript(BoxView(), "document.getElementById('retry') ? 'y' : ''") == "y"; }));
    RunScript(BoxView(), "const b = document.getElementById('retry'); b.click(); setTimeout(() => b.click(), 300)");
    ASSERT_TRUE(PumpUntil([&] { return fetches == 2; }));
    // The retry's page again, once its fetch has failed; a second retry
    // would ask at once.
    ASSERT_TRUE(PumpUntil([] { return RunScript(BoxView(), "document.getElementById('retry') ? 'y' : ''") == "y"; }));
    PumpFor(1500ms);
    EXPECT_EQ(fetches, 2);
}

// Changes the network of the test's own namespace, which has loopback alone
// until a test gives it more.
bool Ip(const std::string& arguments) { return std::system(("ip " + arguments).c_str()) == 0; }

// Runs the main loop until what the network monitor's last word asked for
// has run: what its handler queued on the loop, and the fetch that started.
void WaitForWhatTheNetworkAsked() {
    bool ran = false;
    g_idle_add_full(
        G_PRIORITY_LOW,
        [](gpointer data) {
            WhenNoFetch([data] { *static_cast<bool*>(data) = true; });
            return G_SOURCE_REMOVE;
        },
        &ran, nullptr);
    ASSERT_TRUE(PumpUntil([&ran] { return ran; }));
}

std::vector<std::string> RequestLines(const ScriptedServer& server, std::size_t from) {
    std::vector<std::string> lines;
    const std::vector<std::string> requests = server.Requests();
    for (std::size_t i = from; i < requests.size(); ++i) lines.push_back(FirstLine(requests[i]));
    return lines;
}

TEST(NetworkComesBack, CaptionsKeptAwayComeWhenTheDesktopSaysTheNetworkIsAvailable) {
    // GLib's netlink monitor sees this test's own namespace; NetworkManager's,
    // where the machine runs one, would tell of the machine's network instead.
    g_setenv("GIO_USE_NETWORK_MONITOR", "netlink", TRUE);
    // Until the network comes, captions 4 and 5 and the home page get no
    // answer: their connections close, as when the way to the server breaks.
    std::atomic<bool> networkUp{false};
    ScriptedServer server(
        [&networkUp](int fd, const std::string& request) {
            const bool caption = request.find("GET /eyy/") == 0;
            const bool keptAway = request.find("GET /eyy/4.txt ") == 0 || request.find("GET /eyy/5.txt ") == 0;
            if (!networkUp && (keptAway || !caption)) return;
            ScriptedServer::Send(fd, Reply("200 OK", "Content-Type: text/html\r\n",
                                           caption ? "caption " + request.substr(9, 1) : HtmlPage("Home")));
        },
        80);
    StartDesktopAndShell();
    LoadWindow(MainWindowDescription());
    WaitUntilSettled(CurrentWindow()->window());
    EXPECT_EQ(Captions(), (std::vector<std::string>{"caption 1", "caption 2", "caption 3", "", ""}));
    // The home page failed too, so its load asks for nothing again: the box
    // shows the launcher's own error page until the end.
    ASSERT_TRUE(PumpUntil([] { return RunScript(BoxView(), "document.getElementById('retry') ? 'y' : ''") == "y"; }));

    GNetworkMonitor* monitor = g_network_monitor_get_default();
    ASSERT_STREQ(G_OBJECT_TYPE_NAME(monitor), "GNetworkMonitorNetlink");
    ASSERT_FALSE(g_network_monitor_get_network_available(monitor));  // loopback alone
    static std::vector<bool> told;  // outlives the test, should it end before the handler goes
    const gulong listening = g_signal_connect(monitor, "network-changed",
                                              G_CALLBACK(+[](GNetworkMonitor*, gboolean available, gpointer data) {
                                                  static_cast<std::vector<bool>*>(data)->push_back(available);
                                              }),
                                              &told);
    const std::size_t before = server.Requests().size();
    networkUp = true;

    // A link with an address but no default route: a change after which the
    // network is still not available asks for nothing.
    ASSERT_TRUE(Ip("link add vt0 type veth peer name vt1") && Ip("link set vt1 up") &&
                Ip("addr add 10.77.0.1/24 dev vt0") && Ip("link set vt0 up"));
    ASSERT_TRUE(PumpUntil([] { return !told.empty(); }));
    EXPECT_EQ(told, std::vector<bool>(told.size(), false));
    WaitForWhatTheNetworkAsked();
    EXPECT_EQ(RequestLines(server, before), std::vector<std::string>{});
    EXPECT_EQ(Captions(), (std::vector<std::string>{"caption 1", "caption 2", "caption 3", "", ""}));

    // The default route: the network is available, and the two captions come.
    ASSERT_TRUE(Ip("route add default dev vt0"));
    EXPECT_TRUE(PumpUntil([] { return Captions()[4] == "caption 5"; }));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"caption 1", "caption 2", "caption 3", "caption 4", "caption 5"}));
    EXPECT_EQ(told.back(), true);
    WaitForWhatTheNetworkAsked();
    // Only the two were asked for, once each, and the home page was not.
    EXPECT_EQ(RequestLines(server, before),
              (std::vector<std::string>{"GET /eyy/4.txt HTTP/1.0", "GET /eyy/5.txt HTTP/1.0"}));
    EXPECT_EQ(RunScript(BoxView(), "document.getElementById('retry') ? 'y' : ''"), "y");
    g_signal_handler_disconnect(monitor, listening);
}

// A page the network kept away (no route to its host) loads again by itself,
// once, when the desktop says the network is there.
TEST(NetworkComesBack, APageTheNetworkKeptAwayLoadsAgainByItselfOnce) {
    g_setenv("GIO_USE_NETWORK_MONITOR", "netlink", TRUE);
    ContentServer content;
    content.Put("/index.html", HtmlPage("Home"));
    content.Start();
    std::atomic<int> asked{0};
    ScriptedServer away(
        [&asked](int fd, const std::string&) {
            ++asked;
            ScriptedServer::Send(fd, Reply("200 OK", "Content-Type: text/html\r\n", HtmlPage("Back")));
        },
        0, true);
    ASSERT_TRUE(LoadLauncherShowing("Home"));
    WriteBoxAddress("http://10.77.0.1:" + std::to_string(away.port()) + "/film.html");
    ASSERT_TRUE(PumpUntil([] { return RunScript(BoxView(), "document.getElementById('retry') ? 'y' : ''") == "y"; }));
    GError* unreachable = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, "");
    EXPECT_NE(BoxText().find(ReasonForLoadError(DesktopLanguage(), unreachable)), std::string::npos) << BoxText();
    g_error_free(unreachable);

    // The network comes: the host's address on a link, then a default route.
    ASSERT_TRUE(Ip("link add vt0 type veth peer name vt1") && Ip("link set vt1 up") &&
                Ip("addr add 10.77.0.1/24 dev vt0") && Ip("link set vt0 up") && Ip("route add default dev vt0"));
    EXPECT_TRUE(WaitForTitle(BoxView(), "Back")) << BoxText();
    EXPECT_EQ(asked, 1);
}

// Behind a captive portal every file comes back as its sign-in page: no
// caption shows it, no click sends the box to it as an address; once signed
// in, the home page's load brings the captions and the retry the page.
TEST(CaptivePortal, ItsPageIsNeverACaptionNorAnAddress) {
    const std::string portal = "<!DOCTYPE html>\n<html><head><title>登录</title></head><body>请先登录</body></html>";
    ContentServer server;
    server.Put("/index.html", HtmlPage("Home"));
    server.PutLinks();
    for (const char* file : {"/eyy/1.txt", "/eyy/2.txt", "/eyy/1wangzhi.txt"}) server.Put(file, portal);
    server.Start();
    ASSERT_TRUE(LoadLauncherShowing("Home"));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"", "", "link 3", "link 4", "link 5"}));

    ClickWidget(LinkButton(1).widget);
    GError* webPage = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_INVALID_DATA, "");
    const std::string reason = ReasonForUnfetchedAddress(DesktopLanguage(), webPage);
    g_error_free(webPage);
    ASSERT_TRUE(PumpUntil([&] { return BoxText().find(reason) != std::string::npos; })) << BoxText();
    EXPECT_EQ(RunScript(BoxView(), "document.getElementById('retry') ? 'y' : ''"), "y");

    // Signed in: the files are the content server's again.
    server.PutLinks();
    RunScript(BoxView(), "document.getElementById('retry').click()");
    EXPECT_TRUE(WaitForTitle(BoxView(), "page 1"));
    WriteBoxAddress(server.Base() + "/");
    EXPECT_TRUE(PumpUntil([] { return Captions()[1] == "link 2"; }));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"link 1", "link 2", "link 3", "link 4", "link 5"}));
}

// What an address file may hold, and what the box does with it.
struct AddressCase {
    const char* name;
    const char* address;
    bool opens;  // the page it names loads; otherwise the box says it does not open it
};

class BoxAddresses : public ::testing::TestWithParam<AddressCase> {};

TEST_P(BoxAddresses, OnlyWebAddressesOpenAndNothingElseRuns) {
    const AddressCase& c = GetParam();
    ContentServer server;
    server.Put("/index.html", HtmlPage("Home"));
    server.Put("/eyy/1wangzhi.txt", c.address);
    server.Put("/p1.html", HtmlPage("page 1"));
    server.Start();
    ASSERT_TRUE(LoadLauncherShowing("Home"));

    ClickWidget(LinkButton(1).widget);
    if (c.opens) {
        EXPECT_TRUE(WaitForTitle(BoxView(), "page 1"));
    } else {
        const std::string reason = ReasonForRefusedAddress(DesktopLanguage());
        EXPECT_TRUE(PumpUntil([&] { return BoxText().find(reason) != std::string::npos; })) << BoxText();
        EXPECT_EQ(RunScript(BoxView(), "document.getElementById('retry') ? 'retry' : 'none'"), "none");
        // Refused by the launcher, never given to the engine: its page stands for no address.
        EXPECT_STREQ(webkit_web_view_get_uri(BoxView()), "about:blank");
    }
    PumpFor(500ms);
    for (const std::string& line : server.Requests()) EXPECT_EQ(line.find("/ran"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BoxAddresses,
    ::testing::Values(AddressCase{"javascript", "javascript:new Image().src='http://127.0.0.1/ran-js'", false},
                      AddressCase{"JavaScript", "JavaScript:fetch('http://127.0.0.1/ran-js')", false},
                      AddressCase{"a tab inside javascript", "java\tscript:fetch('http://127.0.0.1/ran-tab')", false},
                      AddressCase{"file", "file:///etc/passwd", false},
                      AddressCase{"data", "data:text/html,<script>new Image().src='http://127.0.0.1/ran-data'</script>",
                                  false},
                      AddressCase{"about", "about:blank", false},
                      // No scheme at all: what the engine cannot load either.
                      AddressCase{"a host name alone", "www.vantelo.example/p1.html", false},
                      AddressCase{"a path alone", "/p1.html", false},

                      AddressCase{"blanks before http", "  http://127.0.0.1/p1.html", true},
                      AddressCase{"HTTP in capitals", "HTTP://127.0.0.1/p1.html", true},
                      AddressCase{"CR LF after it", "http://127.0.0.1/p1.html\r\n", true}),
    [](const auto& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(PageDuringAFetch, GoesOnPaintingWhileTheWindowWaits) {
    // The page counts its frames; the click's address is a place on the same
    // page, so that the page lives on after the click.
    ScriptedServer server(
        [](int fd, const std::string& request) {
            if (request.find("GET /eyy/1wangzhi.txt") == 0) {
                std::this_thread::sleep_for(1500ms);
                ScriptedServer::Send(fd, Reply("200 OK", "", "http://127.0.0.1/#after"));
            } else if (request.find("GET /eyy/") == 0) {
                ScriptedServer::Send(fd, Reply("200 OK", "", "x"));
            } else {
                ScriptedServer::Send(
                    fd,
                    Reply("200 OK", "Content-Type: text/html\r\n",
                          HtmlPage("Home", "<div id=box style='width:50px;height:50px;background:red'></div><script>"
                                           "var last=0,gap=0,frames=0;function f(t){var b=document.getElementById("
                                           "'box');b.style.marginLeft=(frames%100)+'px';if(last&&location.hash=="
                                           "'#before')gap=Math.max(gap,t-last);last=t;frames++;"
                                           "requestAnimationFrame(f)}requestAnimationFrame(f)</script>")));
            }
        },
        80);
    ASSERT_TRUE(LoadLauncherShowing("Home"));
    RunScript(BoxView(), "location.hash='#before';frames=0;");
    ClickWidget(LinkButton(1).widget);
    ASSERT_TRUE(PumpUntil([] { return RunScript(BoxView(), "location.hash") == "#after"; }));
    const std::string gap = RunScript(BoxView(), "Math.round(gap)");
    const std::string frames = RunScript(BoxView(), "frames");
    std::printf("| frames during a 1.5 s fetch | longest gap |\n| %s | %s ms |\n", frames.c_str(), gap.c_str());
    EXPECT_GT(std::stoi(frames), 30);
    EXPECT_LT(std::stoi(gap), 500);
}

}  // namespace
}  // namespace vantelo::test
