// The parts of the error page, the crash allowance, the language choice and the
// size of a page's window that decide things without a window: tables of cases.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "app/main_window_description.h"
#include "base/json_string.h"
#include "platform/desktop_language.h"
#include "web/crash_allowance.h"
#include "web/error_page.h"
#include "web/page_windows.h"

namespace vantelo {
namespace {

TEST(ErrorPageText, AddressesAreShownLiterallyAndCannotBreakOutOfTheScript) {
    EXPECT_EQ(EscapeHtml("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&#39;");
    EXPECT_EQ(ScriptString("http://x/?a=1&b=\"2\"</script>"),
              "\"http://x/?a=1\\u0026b=\\u00222\\u0022\\u003c/script\\u003e\"");
    EXPECT_EQ(ScriptString("a\\b\nc\xE2\x80\xA8"
                           "d"),
              "\"a\\u005cb\\u000ac\\u2028d\"");
    EXPECT_EQ(ScriptString("第1集"), "\"第1集\"");

    const std::string hostile = "http://127.0.0.1/\"><script>alert(1)</script><img src=x onerror=alert(2)>";
    const std::string html = ErrorPageHtml(UiLanguage::English, hostile, "reason <b>");
    EXPECT_EQ(html.find("<script>alert"), std::string::npos);
    EXPECT_EQ(html.find("<img"), std::string::npos);
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    EXPECT_NE(html.find("Try again"), std::string::npos);
    EXPECT_NE(ErrorPageHtml(UiLanguage::Chinese, "http://a/", "x").find(">重试<"), std::string::npos);
}

TEST(ErrorPageText, AVeryLongAddressIsShownCutOnAWholeCharacterAndRetriedWhole) {
    EXPECT_EQ(ShownAddress("http://a/"), "http://a/");
    const std::string exact(kMostShownAddressBytes, 'x');
    EXPECT_EQ(ShownAddress(exact), exact);
    const std::string huge(1 << 20, 'x');
    EXPECT_EQ(ShownAddress(huge), std::string(kMostShownAddressBytes, 'x') + "\xE2\x80\xA6");
    // A three-byte character across the cut is left out whole.
    const std::string chinese = std::string(kMostShownAddressBytes - 1, 'x') + "集" + "tail";
    EXPECT_EQ(ShownAddress(chinese), std::string(kMostShownAddressBytes - 1, 'x') + "\xE2\x80\xA6");
    const std::string html = ErrorPageHtml(UiLanguage::English, huge, "reason");
    EXPECT_GT(html.find(std::string(kMostShownAddressBytes + 1, 'x')), html.find("<script>"));  // only in the retry
    EXPECT_NE(html.find(ScriptString(huge)), std::string::npos);
}

TEST(ErrorPageText, CertificateReasonsNameEveryProblemInTheDesktopsLanguage) {
    struct Case {
        GTlsCertificateFlags flags;
        UiLanguage language;
        std::vector<std::string> says;
    };
    const Case cases[] = {
        {G_TLS_CERTIFICATE_UNKNOWN_CA, UiLanguage::Chinese, {"不是由可信的机构签发的"}},
        {G_TLS_CERTIFICATE_UNKNOWN_CA, UiLanguage::English, {"not issued by a trusted authority"}},
        {GTlsCertificateFlags(G_TLS_CERTIFICATE_BAD_IDENTITY | G_TLS_CERTIFICATE_EXPIRED),
         UiLanguage::English,
         {"for a different site", "has expired"}},
        {G_TLS_CERTIFICATE_NOT_ACTIVATED, UiLanguage::Chinese, {"尚未生效"}},
        {G_TLS_CERTIFICATE_REVOKED, UiLanguage::English, {"revoked"}},
        {G_TLS_CERTIFICATE_INSECURE, UiLanguage::English, {"insecure algorithm"}},
        {G_TLS_CERTIFICATE_GENERIC_ERROR, UiLanguage::English, {"is not valid"}},
        {GTlsCertificateFlags(0), UiLanguage::Chinese, {"证书无效"}},
    };
    for (const Case& c : cases)
        for (const std::string& part : c.says)
            EXPECT_NE(ReasonForCertificate(c.language, c.flags).find(part), std::string::npos)
                << c.flags << ": " << ReasonForCertificate(c.language, c.flags);
}

TEST(ErrorPageText, LoadErrorsInPlainWords) {
    struct Case {
        GQuark domain;
        int code;
        const char* says;
    };
    const Case cases[] = {
        {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, "refused the connection"},
        {G_IO_ERROR, G_IO_ERROR_HOST_NOT_FOUND, "could not be found"},
        {G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, "could not be found"},
        {G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, "no network"},
        {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, "too long"},
        {G_TLS_ERROR, G_TLS_ERROR_HANDSHAKE, "secure connection"},
        {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL, "cannot be opened here"},
        {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT, "port is not allowed"},
        {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FAILED, "engine's words"},
    };
    for (const Case& c : cases) {
        GError* error = g_error_new_literal(c.domain, c.code, "engine's words");
        EXPECT_NE(ReasonForLoadError(UiLanguage::English, error).find(c.says), std::string::npos)
            << ReasonForLoadError(UiLanguage::English, error);
        g_error_free(error);
    }
}

TEST(CrashAllowanceTest, TheQuietTimeStartsAtTenSecondsAndDoublesWithEachEndUpToAnHour) {
    using namespace std::chrono_literals;
    struct Case {
        std::chrono::seconds after;  // since the end before
        bool reload;
    };
    // Each table is one page's ends, in order.
    const std::vector<std::vector<Case>> pages = {
        {{0s, true}, {3s, false}},                // again within 10 s: the error page
        {{0s, true}, {11s, true}, {11s, false}},  // every 11 s: 10, then 20 s of quiet asked
        {{0s, true}, {10s, true}, {20s, true}, {39s, false}},
        {{0s, true}, {25s, true}, {25s, true}, {25s, false}},  // every 25 s: not for ever either
        // The quiet time stops growing at an hour.
        {{0s, true},
         {10s, true},
         {20s, true},
         {40s, true},
         {80s, true},
         {160s, true},
         {320s, true},
         {640s, true},
         {1280s, true},
         {2560s, true},
         {3600s, true},
         {3600s, true},
         {3599s, false}},
    };
    for (std::size_t p = 0; p < pages.size(); ++p) {
        CrashAllowance allowance;
        auto now = CrashAllowance::Clock::time_point{} + 100000s;
        for (std::size_t i = 0; i < pages[p].size(); ++i) {
            now += pages[p][i].after;
            EXPECT_EQ(allowance.ReloadAfterEndAt(now), pages[p][i].reload) << "page " << p << ", end " << i;
        }
    }
}

TEST(DesktopLanguageTest, ChineseForAChineseOrUnsetDesktopEnglishForAnyOther) {
    struct Case {
        const char* language;
        UiLanguage expected;
    };
    const Case cases[] = {{"zh_CN", UiLanguage::Chinese},
                          {"zh_TW:en", UiLanguage::Chinese},
                          {"en_US", UiLanguage::English},
                          {"de_DE:zh_CN", UiLanguage::English},
                          {"C", UiLanguage::Chinese}};
    for (const Case& c : cases) {
        setenv("LANGUAGE", c.language, 1);
        EXPECT_EQ(DesktopLanguage(), c.expected) << c.language;
    }
    unsetenv("LANGUAGE");
}

TEST(DesktopLanguageTest, PagesAreAskedForLanguageTagsAndEnglishWhereTheLocaleHasNoLanguage) {
    struct Case {
        const char* language;
        std::vector<std::string> expected;
    };
    const Case cases[] = {{"zh_CN.UTF-8", {"zh-CN", "zh"}},
                          {"zh_TW:en_US", {"zh-TW", "zh", "en-US", "en"}},
                          {"de_DE.UTF-8@euro", {"de-DE", "de"}},
                          {"zh_CN:zh", {"zh-CN", "zh"}},
                          {"C.UTF-8", {"en-US"}},
                          {"C", {"en-US"}},
                          {"POSIX", {"en-US"}}};
    for (const Case& c : cases) {
        setenv("LANGUAGE", c.language, 1);
        EXPECT_EQ(PreferredWebLanguages(), c.expected) << c.language;
    }
    unsetenv("LANGUAGE");
}

TEST(PageWindowSizeTest, TheAskedSizeWithinTheWorkAreaElseAUsefulOne) {
    struct Case {
        int askedW, askedH;
        GdkRectangle area;
        int w, h;
    };
    const Case cases[] = {
        {500, 350, {0, 0, 1024, 768}, 500, 350},        // as asked
        {0, 0, {0, 0, 1024, 768}, 819, 614},            // four fifths of the work area
        {100, 100, {0, 0, 1024, 768}, 819, 614},        // the engine's smallest: nothing asked
        {0, 0, {0, 0, 800, 600}, 752, 486},             // never below the launcher's own size...
        {0, 0, {0, 0, 640, 480}, 640, 480},             // ...unless the screen is smaller
        {3000, 2000, {0, 24, 1920, 1056}, 1920, 1056},  // no larger than the work area
        {600, 0, {0, 0, 1024, 768}, 600, 614},
    };
    for (const Case& c : cases) {
        const WindowRecord& launcher = MainWindowDescription().window;
        const GdkRectangle size = PageWindowSize(c.askedW, c.askedH, c.area, Size{launcher.width, launcher.height});
        EXPECT_EQ(size.width, c.w) << c.askedW << "x" << c.askedH;
        EXPECT_EQ(size.height, c.h) << c.askedW << "x" << c.askedH;
    }
}

}  // namespace
}  // namespace vantelo
