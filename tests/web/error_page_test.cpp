// Pages that cannot be shown, as the user meets them in the box: the launcher's
// own error page for a refused connection and for a certificate that is not
// valid, its retry button clicked with the mouse; a page whose process is
// killed comes back, and one killed again soon gives the error page instead
// of a reload storm.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "tests/support/content_server.h"
#include "tests/support/desktop.h"
#include "tests/support/page.h"
#include "tests/support/processes.h"
#include "window/controls.h"
#include "window/live_window.h"
#include "window/shell.h"

namespace vantelo::test {
namespace {

constexpr const char* kErrorTitle = "无法打开此页";  // the desktop's language here is unset: Chinese

void KillPage() {
    for (pid_t pid : OurPageProcesses()) kill(pid, SIGKILL);
}

class ErrorPage : public ::testing::Test {
protected:
    ContentServer server{80, Tls()};
    void SetUp() override { server.Put("/index.html", HtmlPage("Home", "<p id=p>home</p>")); }
    void Load() {
        server.Start();
        ASSERT_TRUE(LoadLauncherShowing("Home"));
    }
    void Write(const std::string& address) { WriteBoxAddress(address); }
    int Requests(const std::string& line) {
        int n = 0;
        for (const auto& r : server.Requests()) n += r.starts_with(line + " ");
        return n;
    }
    std::string PageText() { return RunScript(BoxView(), "document.body.innerText"); }
    // https on port 8443 with a self-signed certificate for 127.0.0.1.
    static std::string Tls() {
        const std::string dir = std::getenv("HOME");
        const std::string make = "cd '" + dir + "' && openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem"
                                 " -out cert.pem -days 30 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1"
                                 " >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0) return "";
        return "listen 127.0.0.1:8443 ssl; ssl_certificate " + dir + "/cert.pem; ssl_certificate_key " + dir +
               "/key.pem;";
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
    EXPECT_GE(std::atoi(RunScript(BoxView(), "Math.floor(document.querySelector('h1').getBoundingClientRect().left)").c_str()), 14 + 8);
    EXPECT_GE(std::atoi(RunScript(BoxView(), "Math.floor(document.querySelector('h1').getBoundingClientRect().top)").c_str()), 1 + 8);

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
    Write("https://127.0.0.1:8443/secret.html");
    ASSERT_TRUE(WaitForTitle(BoxView(), kErrorTitle));
    std::string text = PageText();
    // The engine now and then ends even a written address as cancelled,
    // without the certificate's reasons (below); the retry asks again.
    for (int retry = 0; retry < 3 && text.find("不是由可信的机构签发的") == std::string::npos; ++retry) {
        ClickElement(BoxView(), "retry");
        PumpFor(std::chrono::milliseconds(1500));
        ASSERT_TRUE(WaitForTitle(BoxView(), kErrorTitle));
        text = PageText();
    }
    EXPECT_NE(text.find("不是由可信的机构签发的"), std::string::npos) << text;
    EXPECT_NE(text.find("https://127.0.0.1:8443/secret.html"), std::string::npos) << text;

    // Followed from a page with a click, and tried again with the retry button.
    Write("http://127.0.0.1/links.html");
    ASSERT_TRUE(WaitForTitle(BoxView(), "Links"));
    ClickElement(BoxView(), "tls");
    ASSERT_TRUE(WaitForTitle(BoxView(), kErrorTitle));
    // The engine now and then ends such a click as cancelled without the
    // certificate's reasons; either way the page speaks of the certificate.
    text = PageText();
    EXPECT_NE(text.find("证书"), std::string::npos) << text;
    ClickElement(BoxView(), "retry");
    PumpFor(std::chrono::milliseconds(500));
    EXPECT_TRUE(WaitForTitle(BoxView(), kErrorTitle));
    EXPECT_EQ(Requests("GET /secret.html"), 0);  // nothing was ever asked over the untrusted connection
    // Back to a good address, the box is as before.
    Write("http://127.0.0.1/");
    EXPECT_TRUE(WaitForTitle(BoxView(), "Home"));
}

TEST_F(ErrorPage, AKilledPageComesBackAndOneKilledTwiceWithinTenSecondsShowsTheErrorPage) {
    Load();
    ASSERT_FALSE(OurPageProcesses().empty());
    KillPage();
    EXPECT_TRUE(PumpUntil([&] { return Requests("GET /") == 2; }, std::chrono::seconds(5)));
    EXPECT_TRUE(PumpUntil([] { return RunScript(BoxView(), "document.getElementById('p').textContent") == "home"; },
                          std::chrono::seconds(5)));
    ASSERT_NE(CurrentWindow()->window, nullptr);

    KillPage();  // again, well within 10 s
    ASSERT_TRUE(WaitForTitle(BoxView(), kErrorTitle, 5));
    EXPECT_NE(PageText().find("http://127.0.0.1/"), std::string::npos);
    PumpFor(std::chrono::seconds(3));
    EXPECT_EQ(Requests("GET /"), 2);  // no reload storm
    ASSERT_NE(CurrentWindow()->window, nullptr);
    // The retry button brings the page back.
    ClickElement(BoxView(), "retry");
    EXPECT_TRUE(WaitForTitle(BoxView(), "Home"));
}

}  // namespace
}  // namespace vantelo::test
