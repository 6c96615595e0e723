// Keys while the page has the focus, sent as real key events: Tab belongs to the
// page and leaves it by the window's tab order; the engine's dialogs over the
// page take the keys at once and Esc dismisses them, not the window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/content_server.h"
#include "tests/support/desktop.h"
#include "tests/support/page.h"
#include "web/page_dialogs.h"
#include "window/controls.h"
#include "window/main_window.h"
#include "window/shell.h"

namespace vantelo::test {
namespace {

const std::string kSignIn =
    "<form action='/signed-in.html'><input id=user name=user><input id=pass name=pass type=password>"
    "<button id=go>Sign in</button></form>";

// The page reads keys on its own time: wait until the field holds `value`.
bool FieldHolds(const std::string& id, const std::string& value) {
    return PumpUntil([&] { return RunScript(BoxView(), "document.getElementById('" + id + "').value") == value; },
                     std::chrono::seconds(5));
}

bool FocusInPageOn(const std::string& id) {
    return PumpUntil([&] { return RunScript(BoxView(), "document.activeElement.id") == id; }, std::chrono::seconds(5));
}

class PageKeys : public ::testing::Test {
protected:
    ContentServer server{80, Protected()};
    void SetUp() override {
        server.Put("/index.html", HtmlPage("Home", kSignIn));
        server.Put("/signed-in.html", HtmlPage("Signed in"));
        server.Put("/private/index.html", HtmlPage("Private"));
    }
    void Load() {
        server.Start();
        ASSERT_TRUE(LoadLauncherShowing("Home"));
    }
    void Write(const std::string& address) { WriteBoxAddress(address); }
    int Requests(const std::string& start) { return server.Count(start); }
    // /private/ asks for a password: alice, secret.
    static std::string Protected() {
        const std::string file = std::string(std::getenv("HOME")) + "/htpasswd";
        const std::string make = "printf 'alice:%s\\n' \"$(openssl passwd -apr1 secret)\" > '" + file + "'";
        if (std::system(make.c_str()) != 0) return "";
        return "location /private/ { auth_basic \"Members\"; auth_basic_user_file " + file + "; }";
    }
};

TEST_F(PageKeys, TabFillsASignInFormAndLeavesThePageByTheWindowsTabOrder) {
    Load();
    ClickElement(BoxView(), "user");
    ASSERT_TRUE(FocusInPageOn("user"));
    TypeText("alice");
    PressKey(GDK_KEY_Tab);
    EXPECT_TRUE(FocusInPageOn("pass"));
    TypeText("secret");
    EXPECT_TRUE(FieldHolds("user", "alice"));
    EXPECT_TRUE(FieldHolds("pass", "secret"));
    PressKey(GDK_KEY_Return);
    ASSERT_TRUE(WaitForTitle(BoxView(), "Signed in"));
    EXPECT_EQ(Requests("GET /signed-in.html?user=alice&pass=secret "), 1);
}

TEST_F(PageKeys, PastThePagesFirstAndLastFieldsTheFocusGoesToButton6AndButton7) {
    Load();
    ClickElement(BoxView(), "user");
    PressKey(GDK_KEY_Tab, GDK_SHIFT_MASK);
    EXPECT_TRUE(PumpUntil([] { return FocusedControl() == "按钮6"; }, std::chrono::seconds(5))) << FocusedControl();

    ClickElement(BoxView(), "pass");
    PressKey(GDK_KEY_Tab);  // to the page's button, its last field
    EXPECT_TRUE(FocusInPageOn("go"));
    EXPECT_EQ(FocusedControl(), "inside 超文本浏览框1");
    PressKey(GDK_KEY_Tab);
    EXPECT_TRUE(PumpUntil([] { return FocusedControl() == "按钮7"; }, std::chrono::seconds(5))) << FocusedControl();
    // The window's own Tab goes on as before: 按钮7 wraps to 按钮1, and back.
    PressKey(GDK_KEY_Tab);
    EXPECT_EQ(FocusedControl(), "按钮1");
    PressKey(GDK_KEY_Tab, GDK_SHIFT_MASK);
    EXPECT_EQ(FocusedControl(), "按钮7");
    // Back into the page, its keys are its own again.
    PressKey(GDK_KEY_Tab, GDK_SHIFT_MASK);
    EXPECT_EQ(FocusedControl(), "inside 超文本浏览框1");
    ClickElement(BoxView(), "user");
    TypeText("bob");
    EXPECT_TRUE(FieldHolds("user", "bob"));
    EXPECT_EQ(Requests("GET /signed-in.html"), 0);  // no Tab ever submitted the form
}

TEST_F(PageKeys, EscDismissesAnAlertAndASecondEscClosesTheWindow) {
    server.Put("/alert.html", HtmlPage("alert", "<script>setTimeout(function(){alert('hello');"
                                                "document.title='dismissed'}, 100)</script>"));
    Load();
    Write("http://127.0.0.1/alert.html");
    ASSERT_TRUE(PumpUntil([] { return OpenPageDialog(BoxView()) != nullptr; }));
    PumpUntil([] { return FocusedControl() == "inside 超文本浏览框1"; }, std::chrono::seconds(2));
    EXPECT_EQ(FocusedControl(), "inside 超文本浏览框1");  // the dialog has the keys

    PressKey(GDK_KEY_Escape);
    EXPECT_TRUE(WaitForTitle(BoxView(), "dismissed", 5));
    EXPECT_EQ(OpenPageDialog(BoxView()), nullptr);
    ASSERT_NE(CurrentWindow()->window(), nullptr);  // the launcher is still there

    // With no dialog left, Esc closes the window and the loop ends; a window
    // still open after 10 s is closed by the test, which then fails.
    bool closedByTest = false;
    guint guard = g_timeout_add_seconds(
        10,
        +[](gpointer flag) {
            *static_cast<bool*>(flag) = true;
            if (CurrentWindow()->window()) gtk_widget_destroy(CurrentWindow()->window());
            return G_SOURCE_REMOVE;
        },
        &closedByTest);
    QueueKey(GDK_KEY_Escape);
    RunMessageLoop();  // returns once the window is gone
    EXPECT_FALSE(closedByTest);
    if (!closedByTest) g_source_remove(guard);
    EXPECT_EQ(CurrentWindow()->window(), nullptr);
}

TEST_F(PageKeys, APasswordPromptIsFilledFromTheKeyboardAloneAndEscDismissesIt) {
    Load();
    Write("http://127.0.0.1/private/index.html");
    ASSERT_TRUE(PumpUntil([] { return OpenPageDialog(BoxView()) != nullptr; }));
    PumpUntil([] { return FocusedControl() == "inside 超文本浏览框1"; }, std::chrono::seconds(2));
    PressKey(GDK_KEY_Escape);
    EXPECT_TRUE(PumpUntil([] { return OpenPageDialog(BoxView()) == nullptr; }, std::chrono::seconds(5)));
    ASSERT_NE(CurrentWindow()->window(), nullptr);

    Write("http://127.0.0.1/private/index.html");
    ASSERT_TRUE(PumpUntil([] { return OpenPageDialog(BoxView()) != nullptr; }));
    PumpUntil([] { return FocusedControl() == "inside 超文本浏览框1"; }, std::chrono::seconds(2));
    TypeText("alice");
    PressKey(GDK_KEY_Tab);
    TypeText("secret");
    PressKey(GDK_KEY_Return);
    EXPECT_TRUE(WaitForTitle(BoxView(), "Private"));
    EXPECT_EQ(OpenPageDialog(BoxView()), nullptr);
}

}  // namespace
}  // namespace vantelo::test
