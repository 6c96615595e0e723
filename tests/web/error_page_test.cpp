// Pages that cannot be shown, as the user meets them in the box: the launcher's
// own error page for a refused connection and for a certificate that is not
// valid, its retry button clicked with the mouse; a page whose process is
// killed comes back, and one killed again soon gives the error page instead
// of a reload storm; a failure that comes in after a newer page was asked for
// leaves that page showing.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "tests/support/content_server.h"
#include "tests/support/controls.h"
#include "tests/support/desktop.h"
#include "tests/support/page.h"
#include "tests/support/processes.h"
#include "web/browser_view.h"
#include "window/controls.h"
#include "window/main_window.h"
#include "window/shell.h"

namespace vantelo::test {
namespace {

constexpr const char* kErrorTitle = "无法打开此页";  // the desktop's language here is unset: Chinese

void KillPage() {
    for (pid_t pid : OurPageProcesses()) kill(pid, SIGKILL);
}

// What the page for a refused certificate says of this test's self-signed one;
// no other page says it.
constexpr const char* kUnknownAuthority =
    "这个网站的安全连接不可信：它的证书不是由可信的机构签发的。为了你的安全，此页没有打开。";
// What it says where the engine cut the secure start off twice without the
// certificate's reasons.
constexpr const char* kCutOffTwice = "无法与这个网站建立安全连接：它的证书可能无效。为了你的安全，此页没有打开。";
constexpr const char* kSecret = "https://127.0.0.1:8443/secret.html";

// The secure server's side of a way to the secret page: how many times the
// engine began a handshake with it, and the error page that came of them.
struct SecureAttempt {
    bool shown = false;  // a new error page came
    int handshakes = 0;
    std::string reason, address;
};

class ErrorPage : public ::testing::Test {
protected:
    ContentServer server{80, Tls()};
    void SetUp() override { server.Put("/index.html", HtmlPage("Home", "<p id=p>home</p>")); }
    void Load() {
        server.Start();
        ASSERT_TRUE(LoadLauncherShowing("Home"));
    }
    void Write(const std::string& address) { WriteBoxAddress(address); }
    int Requests(const std::string& line) { return server.Count(line + " "); }
    std::string PageText() { return RunScript(BoxView(), "document.body.innerText"); }
    // https on port 8443 with a self-signed certificate for 127.0.0.1.
    static std::string Tls() {
        const std::string dir = std::getenv("HOME");
        const std::string make = "cd '" + dir +
                                 "' && openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem"
                                 " -out cert.pem -days 30 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1"
                                 " >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0) return "";
        return "listen 127.0.0.1:8443 ssl; ssl_certificate " + dir + "/cert.pem; ssl_certificate_key " + dir +
               "/key.pem; error_log " + dir + "/tls.log info;";
    }
    // Every handshake the secure server saw (each ends in the engine's refusal),
    // from its log of what each connection came to.
    int Handshakes() {
        std::ifstream log(std::string(std::getenv("HOME")) + "/tls.log");
        int n = 0;
        for (std::string line; std::getline(log, line);)
            n += line.find("while SSL handshaking") != std::string::npos &&
                 line.find("server: 127.0.0.1:8443") != std::string::npos;
        return n;
    }
    // Takes a way to the secret page (`go`) from the page showing now, and waits
    // until a new error page has taken that page's place.
    SecureAttempt Attempt(const std::function<void()>& go) {
        const int before = Handshakes();
        RunScript(BoxView(), "window.shownBefore = true");
        go();
        SecureAttempt attempt;
        attempt.shown = PumpUntil(
            [&] {
                return Title(BoxView()) == kErrorTitle &&
                       RunScript(BoxView(), "typeof window.shownBefore") == "undefined";
            },
            std::chrono::seconds(15));
        if (!attempt.shown) return attempt;
        attempt.reason = RunScript(BoxView(), "document.querySelector('.reason').textContent");
        attempt.address = RunScript(BoxView(), "document.querySelector('.address').textContent");
        // The refusal that made the page ends the handshake, so the server has
        // it by now or in a moment; the page cut off twice came of two.
        const int least = attempt.reason == kCutOffTwice ? 2 : 1;
        PumpUntil([&] { return Handshakes() - before >= least; }, std::chrono::seconds(5));
        attempt.handshakes = Handshakes() - before;
        return attempt;
    }
    // What holds for every way to the secret page: the engine asks the server
    // once, or, where it cut that start off, the launcher asks once more; the
    // page shows the certificate's own reason, or, only after the second start
    // was cut off too, says the certificate may not be valid; nothing else.
    static void ExpectRefused(const SecureAttempt& a) {
        ASSERT_TRUE(a.shown) << "no new error page; the box shows " << Title(BoxView());
        EXPECT_EQ(a.address, kSecret);
        EXPECT_GE(a.handshakes, 1);
        EXPECT_LE(a.handshakes, 2);
        if (a.reason != kUnknownAuthority) {
            EXPECT_EQ(a.reason, kCutOffTwice);
            EXPECT_EQ(a.handshakes, 2) << "the cut-off page without the start asked for again";
        }
    }
};

TEST_F(ErrorPage, ARefusedConnectionSaysSoAndItsRetryButtonLoadsThePageOnceTheServerIsBack) {
    Load();
    Write("http://127.0.0.1:8081/film.html?a=1&b=<2>");
    ASSERT_TRUE(WaitForTitle(BoxView(), kErrorTitle));
    const std::string text = PageText();
    EXPECT_NE(text.find("服务器拒绝了连接"), std::string::npos) << text;
    EXPECT_NE(text.find("http://127.0.0.1:8081/film.html?a=1&b=%3C2%3E"), std::string::npos) << text;
    EXPECT_EQ(RunScript(BoxView(), "document.getElementById('retry').textContent"), "重试");
    // The text stays clear of the 14 pixels the box reaches past the window's left edge.
    EXPECT_GE(
        std::atoi(
            RunScript(BoxView(), "Math.floor(document.querySelector('h1').getBoundingClientRect().left)").c_str()),
        14 + 8);
    EXPECT_GE(
        std::atoi(RunScript(BoxView(), "Math.floor(document.querySelector('h1').getBoundingClientRect().top)").c_str()),
        1 + 8);

    ContentServer back(8081);
    back.Put("/film.html", HtmlPage("Film"));
    back.Start();
    ClickElement(BoxView(), "retry");
    EXPECT_TRUE(WaitForTitle(BoxView(), "Film"));
}

TEST_F(ErrorPage, ASelfSignedCertificateIsNeverBypassedTheReasonIsInWordsAndRetryAsksAgain) {
    server.Put("/secret.html", HtmlPage("Secret"));
    server.Put("/links.html", HtmlPage("Links", "<a id=tls href='https://127.0.0.1:8443/secret.html'>secret</a>"));
    Load();
    // The address written. The engine now and then ends a secure start whose
    // certificate it refuses as merely cancelled, without the reasons (one in
    // four or five here), and now and then the one the launcher asks for again
    // as well: the address is written eight times, from the home page each time,
    // each judged as above, so that the launcher's second start is seen too; the
    // reasons must show at least once.
    int reasonsShown = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("written, round " + std::to_string(round));
        Write("http://127.0.0.1/");
        ASSERT_TRUE(WaitForTitle(BoxView(), "Home"));
        const SecureAttempt written = Attempt([&] { Write(kSecret); });
        ExpectRefused(written);
        reasonsShown += written.reason == kUnknownAuthority;
    }
    EXPECT_GE(reasonsShown, 1) << "the certificate's reasons never showed";

    // Followed from a page with a click, then tried again with the retry button,
    // which asks the server again.
    Write("http://127.0.0.1/links.html");
    ASSERT_TRUE(WaitForTitle(BoxView(), "Links"));
    ExpectRefused(Attempt([&] { ClickElement(BoxView(), "tls"); }));
    ExpectRefused(Attempt([&] { ClickElement(BoxView(), "retry"); }));
    EXPECT_EQ(Requests("GET /secret.html"), 0);  // nothing was ever asked over the untrusted connection
    // Back to a good address, the box is as before.
    Write("http://127.0.0.1/");
    EXPECT_TRUE(WaitForTitle(BoxView(), "Home"));
}

// What the user asked for after an address that is about to fail: the box
// shows it, and the older address's failure, which comes in after it was
// asked for, shows nothing.
struct NewerPage {
    const char* name;
    void (*ask)();
    const char* title;   // the title of the page it shows
    const char* reason;  // the reason on it, for a page of the launcher's own
    const char* shownAddress;
};

void PrintTo(const NewerPage& p, std::ostream* out) { *out << p.name; }

const NewerPage kNewerPages[] = {
    // A link button's address that could not be had: a page of the launcher's
    // own, which the engine does not count as a newer navigation.
    {"AnAddressALinkButtonCouldNotHave",
     [] {
         GError* why = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_TIMED_OUT, "Timed out");
         BrowserBox().browser->ShowUnfetchedAddress("http://127.0.0.1/eyy/3wangzhi.txt", why, [] {});
         g_error_free(why);
     },
     kErrorTitle, "无法从内容服务器取得这个按钮要打开的地址。服务器长时间没有响应。",
     "http://127.0.0.1/eyy/3wangzhi.txt"},
    // An address written: the engine names it as the view's address only once
    // it has started it, after the older failure came in.
    {"AnAddressWritten", [] { WriteBoxAddress("http://127.0.0.1/newer.html"); }, "Newer", "", ""},
};

// The older address's failure as the engine reports it, and what the test
// does the moment it comes in: asks for the newer page, so that the failure
// reaches the launcher after the newer page was asked for.
struct OlderFailure {
    std::string address;
    void (*askNewer)() = nullptr;
    bool came = false;
    int code = 0;  // the failure's, in G_IO_ERROR
};

gboolean AskNewerAtTheFailure(GSignalInvocationHint*, guint, const GValue* values, gpointer data) {
    auto* older = static_cast<OlderFailure*>(data);
    const char* uri = g_value_get_string(&values[2]);
    if (older->came || !uri || older->address != uri) return TRUE;
    older->came = true;
    if (const auto* error = static_cast<const GError*>(g_value_get_boxed(&values[3]));
        error && error->domain == G_IO_ERROR)
        older->code = error->code;
    older->askNewer();
    return TRUE;
}

class FailureAfterANewerAddress : public ErrorPage, public ::testing::WithParamInterface<NewerPage> {};

TEST_P(FailureAfterANewerAddress, LeavesTheNewerPageShowing) {
    const NewerPage& newer = GetParam();
    server.Put("/newer.html", HtmlPage("Newer", "<p>newer</p>"));
    Load();
    OlderFailure older{"http://127.0.0.1:8099/gone.html", newer.ask};  // nothing listens there
    const guint signal = g_signal_lookup("load-failed", WEBKIT_TYPE_WEB_VIEW);
    const gulong hook = g_signal_add_emission_hook(signal, 0, AskNewerAtTheFailure, &older, nullptr);
    Write(older.address);
    // The newer page, or the older address's error page in its place.
    const bool settled = PumpUntil(
        [&] { return Title(BoxView()) == newer.title && RunScript(BoxView(), "document.readyState") == "complete"; });
    g_signal_remove_emission_hook(signal, hook);
    ASSERT_TRUE(older.came) << "the older address did not fail";
    EXPECT_EQ(older.code, G_IO_ERROR_CONNECTION_REFUSED);
    EXPECT_TRUE(settled) << "the box shows " << Title(BoxView());
    const std::string reason = RunScript(BoxView(), "(document.querySelector('.reason')||{}).textContent||''");
    const std::string shown = RunScript(BoxView(), "(document.querySelector('.address')||{}).textContent||''");
    EXPECT_EQ(reason, newer.reason);
    EXPECT_EQ(shown, newer.shownAddress);
    EXPECT_EQ(shown.find("8099"), std::string::npos);
}

std::string NameOf(const ::testing::TestParamInfo<NewerPage>& info) { return info.param.name; }
INSTANTIATE_TEST_SUITE_P(ErrorPage, FailureAfterANewerAddress, ::testing::ValuesIn(kNewerPages), NameOf);

TEST_F(ErrorPage, AKilledPageComesBackAndOneKilledTwiceWithinTenSecondsShowsTheErrorPage) {
    Load();
    ASSERT_FALSE(OurPageProcesses().empty());
    KillPage();
    EXPECT_TRUE(PumpUntil([&] { return Requests("GET /") == 2; }, std::chrono::seconds(5)));
    EXPECT_TRUE(PumpUntil([] { return RunScript(BoxView(), "document.getElementById('p').textContent") == "home"; },
                          std::chrono::seconds(5)));
    ASSERT_NE(CurrentWindow()->window(), nullptr);

    KillPage();  // again, well within 10 s
    ASSERT_TRUE(WaitForTitle(BoxView(), kErrorTitle, 5));
    EXPECT_NE(PageText().find("http://127.0.0.1/"), std::string::npos);
    PumpFor(std::chrono::seconds(3));
    EXPECT_EQ(Requests("GET /"), 2);  // no reload storm
    ASSERT_NE(CurrentWindow()->window(), nullptr);
    // The retry button brings the page back.
    ClickElement(BoxView(), "retry");
    EXPECT_TRUE(WaitForTitle(BoxView(), "Home"));
}

}  // namespace
}  // namespace vantelo::test
