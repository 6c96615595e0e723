// MainWindow's keys, sent as real key events: Tab and Shift+Tab through the tab
// order and no other key moving the focus, Alt access keys, Enter and Space on a
// button, Esc; and a key for a button while a page keeps painting.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/content_server.h"
#include "tests/support/controls.h"
#include "tests/support/desktop.h"
#include "tests/support/page.h"
#include "tests/support/recording_window.h"
#include "window/controls.h"
#include "window/main_window.h"
#include "window/shell.h"

namespace vantelo::test {
namespace {

class Keys : public ::testing::Test {
protected:
    void SetUp() override { LoadActiveRecordingWindow(); }
};

TEST_F(Keys, TabWalksTheTabOrderIntoThePageAndOnThroughItToButton7) {
    EXPECT_EQ(FocusedControl(), "按钮1");
    const std::vector<std::string> expected = {"按钮2", "按钮3", "按钮4", "按钮5", "按钮6", "inside 超文本浏览框1"};
    for (const std::string& name : expected) {
        PressKey(GDK_KEY_Tab);
        EXPECT_EQ(FocusedControl(), name);
    }
    // Inside, Tab is the page's: it walks the page's fields (here those of the
    // launcher's error page, as no content server answers) and past the last
    // one the focus goes on to 按钮7.
    bool out = false;
    for (int i = 0; i < 4 && !out; ++i) {
        PressKey(GDK_KEY_Tab);
        out = PumpUntil([] { return FocusedControl() == "按钮7"; }, std::chrono::seconds(1));
    }
    EXPECT_TRUE(out) << FocusedControl();
    PressKey(GDK_KEY_Tab, GDK_SHIFT_MASK);
    EXPECT_TRUE(PumpUntil([] { return FocusedControl() == "inside 超文本浏览框1"; }, std::chrono::seconds(2)));
    EXPECT_TRUE(HandlerLog().empty());
}

TEST_F(Keys, TabAndShiftTabWrapAtBothEnds) {
    PressKey(GDK_KEY_Tab, GDK_SHIFT_MASK);
    EXPECT_EQ(FocusedControl(), "按钮7");
    PressKey(GDK_KEY_Tab);
    EXPECT_EQ(FocusedControl(), "按钮1");
    PressKey(GDK_KEY_Tab, GDK_SHIFT_MASK);
    PressKey(GDK_KEY_Tab, GDK_SHIFT_MASK);
    EXPECT_EQ(FocusedControl(), "inside 超文本浏览框1");
}

TEST_F(Keys, SpaceClicksTheFocusedButtonEnterArrowsAndF1DoNot) {
    PressKey(GDK_KEY_Return);
    PressKey(GDK_KEY_KP_Enter);
    PressKey(GDK_KEY_F1);
    PressKey(GDK_KEY_Right);
    EXPECT_TRUE(HandlerLog().empty());
    EXPECT_EQ(FocusedControl(), "按钮1");
    PressKey(GDK_KEY_space);
    PumpUntil([] { return !HandlerLog().empty(); }, std::chrono::seconds(2));
    EXPECT_EQ(HandlerLog(), std::vector<std::string>{"按钮1"});
}

bool Pushed(const char* name) {
    return gtk_widget_get_state_flags(CurrentWindow()->Find(name)->widget) & GTK_STATE_FLAG_ACTIVE;
}

TEST_F(Keys, SpaceHeldDownShowsTheButtonPushedAndClicksOnlyWhenItComesUp) {
    SetKey(GDK_KEY_space, true);
    PumpFor(std::chrono::milliseconds(600));  // longer than any repeat delay
    EXPECT_TRUE(Pushed("按钮1"));
    EXPECT_TRUE(HandlerLog().empty());
    SetKey(GDK_KEY_space, false);
    PumpFor(std::chrono::milliseconds(100));
    EXPECT_FALSE(Pushed("按钮1"));
    EXPECT_EQ(HandlerLog(), std::vector<std::string>{"按钮1"});  // once, however long it was held
}

TEST_F(Keys, FocusMovingAwayWhileSpaceIsDownLetsTheButtonUpUnclicked) {
    SetKey(GDK_KEY_space, true);
    ASSERT_TRUE(Pushed("按钮1"));
    PressKey(GDK_KEY_Tab);
    EXPECT_EQ(FocusedControl(), "按钮2");
    EXPECT_FALSE(Pushed("按钮1"));
    SetKey(GDK_KEY_space, false);
    PumpFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(HandlerLog().empty());
    EXPECT_FALSE(Pushed("按钮2"));
}

TEST_F(Keys, AltClicksTheFirstStoredButtonCarryingTheKey) {
    WriteCaption(LinkButton(4), Text::FromCString("&Apple"));
    WriteCaption(LinkButton(5), Text::FromCString("&apricot"));
    WriteCaption(LinkButton(2), Text::FromCString("Top &9"));
    PressKey(GDK_KEY_a, GDK_MOD1_MASK);
    PressKey(GDK_KEY_9, GDK_MOD1_MASK);
    PressKey(GDK_KEY_z, GDK_MOD1_MASK);                     // nobody's key
    PressKey(GDK_KEY_a, GDK_MOD1_MASK | GDK_SHIFT_MASK);    // not with Shift
    PressKey(GDK_KEY_a, GDK_MOD1_MASK | GDK_CONTROL_MASK);  // nor with Ctrl
    EXPECT_EQ(HandlerLog(), (std::vector<std::string>{"按钮5", "按钮2"}));
}

struct LoopEnd {
    int status = -1;
    bool byDeadline = false;  // the window was still there after 10 s and was taken away
};

// Esc goes to the window while the program's own loop runs. The loop must end
// because Esc closed the window; if it does not, a deadline takes the window
// away so that the test ends, and says so.
LoopEnd EscWhileTheLoopRuns() {
    LoopEnd end;
    const guint deadline = g_timeout_add_seconds(
        10,
        +[](gpointer data) -> gboolean {
            static_cast<LoopEnd*>(data)->byDeadline = true;
            if (GtkWidget* window = CurrentWindow()->window()) gtk_widget_destroy(window);
            return G_SOURCE_REMOVE;
        },
        &end);
    QueueKey(GDK_KEY_Escape);
    end.status = RunMessageLoop();
    if (!end.byDeadline) g_source_remove(deadline);
    return end;
}

TEST_F(Keys, EscClosesTheWindowFromAnyControlAndTheLoopEndsWithZero) {
    PressKey(GDK_KEY_Tab, GDK_SHIFT_MASK);
    EXPECT_EQ(FocusedControl(), "按钮7");
    const LoopEnd end = EscWhileTheLoopRuns();
    EXPECT_FALSE(end.byDeadline);
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(CurrentWindow()->window(), nullptr);
    EXPECT_TRUE(HandlerLog().empty());
}

TEST_F(Keys, EscClosesTheWindowWhileThePageHasTheFocus) {
    for (int i = 0; i < 6; ++i) PressKey(GDK_KEY_Tab);
    ASSERT_EQ(FocusedControl(), "inside 超文本浏览框1");
    const LoopEnd end = EscWhileTheLoopRuns();
    EXPECT_FALSE(end.byDeadline);
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(CurrentWindow()->window(), nullptr);
}

// Keys the toolkit would move the focus with on its own. Only Tab and Shift+Tab
// walk the tab order: on a button these keep the focus where it is. (Down is
// not among them: nothing lies below the row of buttons, so the toolkit would
// not move the focus with it either, and a row for it could not fail.) Inside
// the page they are the page's.
struct FocusKey {
    const char* name;
    guint keyval;
    guint modifiers;
    const char* pageSees;  // the key as the page's keydown tells it, with its modifiers
};

void PrintTo(const FocusKey& key, std::ostream* out) { *out << key.name; }

class KeysThatDoNotMoveTheFocus : public Keys, public ::testing::WithParamInterface<FocusKey> {};

TEST_P(KeysThatDoNotMoveTheFocus, LeaveItOnTheFirstTheMiddleAndTheLastButton) {
    const FocusKey& key = GetParam();
    ASSERT_EQ(FocusedControl(), "按钮1");
    PressKey(key.keyval, key.modifiers);
    EXPECT_EQ(FocusedControl(), "按钮1");
    PressKey(GDK_KEY_Tab, GDK_SHIFT_MASK);
    ASSERT_EQ(FocusedControl(), "按钮7");
    PressKey(key.keyval, key.modifiers);
    EXPECT_EQ(FocusedControl(), "按钮7");
    PressKey(GDK_KEY_Tab);
    PressKey(GDK_KEY_Tab);
    PressKey(GDK_KEY_Tab);
    ASSERT_EQ(FocusedControl(), "按钮3");
    PressKey(key.keyval, key.modifiers);
    EXPECT_EQ(FocusedControl(), "按钮3");
    EXPECT_TRUE(HandlerLog().empty());
}

using KeysInsideThePage = KeysThatDoNotMoveTheFocus;

// The box shows the launcher's error page here (no content server answers),
// whose retry button takes the focus inside it.
TEST_P(KeysInsideThePage, AreThePagesAndLeaveTheFocusThere) {
    const FocusKey& key = GetParam();
    ASSERT_TRUE(WaitForTitle(BoxView(), "无法打开此页"));
    for (int i = 0; i < 6; ++i) PressKey(GDK_KEY_Tab);
    ASSERT_EQ(FocusedControl(), "inside 超文本浏览框1");
    ASSERT_TRUE(PumpUntil([] { return RunScript(BoxView(), "String(document.hasFocus())") == "true"; }));
    RunScript(BoxView(), "window.seen = []; addEventListener('keydown', function(e) {"
                         "if (e.key !== 'Control' && e.key !== 'Shift') seen.push((e.ctrlKey ? 'Ctrl+' : '') +"
                         "(e.shiftKey ? 'Shift+' : '') + e.key)}, true); 0");
    PressKey(key.keyval, key.modifiers);
    EXPECT_TRUE(
        PumpUntil([&] { return RunScript(BoxView(), "seen.join(' ')") == key.pageSees; }, std::chrono::seconds(2)))
        << RunScript(BoxView(), "seen.join(' ')");
    EXPECT_EQ(FocusedControl(), "inside 超文本浏览框1");
    EXPECT_TRUE(HandlerLog().empty());
}

const FocusKey kFocusKeys[] = {
    {"CtrlTab", GDK_KEY_Tab, GDK_CONTROL_MASK, "Ctrl+Tab"},
    // The engine (WebKitGTK 2.50) names the key Shift+Tab gives with Ctrl,
    // ISO_Left_Tab, as one it does not know.
    {"CtrlShiftTab", GDK_KEY_Tab, GDK_CONTROL_MASK | GDK_SHIFT_MASK, "Ctrl+Shift+Unidentified"},
    {"CtrlLeft", GDK_KEY_Left, GDK_CONTROL_MASK, "Ctrl+ArrowLeft"},
    {"CtrlRight", GDK_KEY_Right, GDK_CONTROL_MASK, "Ctrl+ArrowRight"},
    {"CtrlUp", GDK_KEY_Up, GDK_CONTROL_MASK, "Ctrl+ArrowUp"},
    {"Left", GDK_KEY_Left, 0, "ArrowLeft"},
    {"Right", GDK_KEY_Right, 0, "ArrowRight"},
    {"Up", GDK_KEY_Up, 0, "ArrowUp"},
    {"KeypadLeft", GDK_KEY_KP_Left, 0, "ArrowLeft"},
    {"KeypadRight", GDK_KEY_KP_Right, 0, "ArrowRight"},
    {"KeypadUp", GDK_KEY_KP_Up, 0, "ArrowUp"},
    {"CtrlKeypadLeft", GDK_KEY_KP_Left, GDK_CONTROL_MASK, "Ctrl+ArrowLeft"},
    {"CtrlKeypadRight", GDK_KEY_KP_Right, GDK_CONTROL_MASK, "Ctrl+ArrowRight"},
    {"CtrlKeypadUp", GDK_KEY_KP_Up, GDK_CONTROL_MASK, "Ctrl+ArrowUp"},
};

std::string NameOf(const ::testing::TestParamInfo<FocusKey>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Keys, KeysThatDoNotMoveTheFocus, ::testing::ValuesIn(kFocusKeys), NameOf);
INSTANTIATE_TEST_SUITE_P(Keys, KeysInsideThePage, ::testing::ValuesIn(kFocusKeys), NameOf);

TEST_F(Keys, FocusComesBackToTheLastFocusedControlOnReactivation) {
    PressKey(GDK_KEY_Tab);
    PressKey(GDK_KEY_Tab);
    ASSERT_EQ(FocusedControl(), "按钮3");
    GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_show(other);
    PumpUntil([&] { return gtk_window_is_active(GTK_WINDOW(other)); });
    gtk_widget_destroy(other);
    gtk_window_present(GTK_WINDOW(CurrentWindow()->window()));
    PumpUntil([] { return gtk_window_is_active(GTK_WINDOW(CurrentWindow()->window())); });
    EXPECT_EQ(FocusedControl(), "按钮3");
}

// A page that keeps painting: a requestAnimationFrame loop that moves a box
// and counts its frames, and a CSS animation.
std::string PaintingPage() {
    return HtmlPage(
        "Painting",
        "<style>@keyframes turn{to{transform:rotate(360deg)}}"
        "#turn{width:80px;height:80px;background:linear-gradient(red,blue);animation:turn .5s linear infinite}"
        "</style><div id=turn></div><div id=box style='width:50px;height:50px;background:green'></div>"
        "<script>var frames=0;function f(){document.getElementById('box').style.marginLeft="
        "(frames%200)+'px';frames++;requestAnimationFrame(f)}requestAnimationFrame(f)</script>");
}

int FramesPainted() { return std::atoi(RunScript(BoxView(), "frames").c_str()); }

// Under a compositing window manager (mutter), every frame the window draws
// is answered with the manager's messages, so while the page paints there are
// always events on their way to the window; a key for a button does not wait
// for a quiet moment, which never comes.
TEST(KeysWhileAPagePaints, ReachTheirButtonAtOnce) {
    ContentServer server;
    server.Put("/index.html", PaintingPage());
    server.Start();
    StartDesktopAndShell({.which = WindowManager::Mutter});
    LoadRecordingWindow();
    ASSERT_TRUE(PumpUntil([] { return gtk_window_is_active(GTK_WINDOW(CurrentWindow()->window())); }));
    ASSERT_TRUE(WaitForTitle(BoxView(), "Painting"));
    ASSERT_TRUE(PumpUntil([] { return FramesPainted() > 30; })) << "the page does not paint";
    ASSERT_EQ(FocusedControl(), "按钮1");
    HandlerLog().clear();
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE("Space " + std::to_string(i));
        const int frames = FramesPainted();
        ASSERT_TRUE(PumpUntil([&] { return FramesPainted() > frames + 3; })) << "the page stopped painting";
        const int framesAtPress = FramesPainted();
        QueueKey(GDK_KEY_space);
        // A held key would wait as long as the page paints. Counted in the
        // page's own frames, which a loaded machine slows down as it slows
        // the key: a handled key is a few frames away, a held one never.
        ASSERT_TRUE(
            PumpUntil([&] { return HandlerLog().size() == static_cast<std::size_t>(i); }, std::chrono::seconds(10)));
        EXPECT_LT(FramesPainted() - framesAtPress, 60);
    }
    EXPECT_EQ(HandlerLog(), std::vector<std::string>(5, "按钮1"));
}

}  // namespace
}  // namespace vantelo::test
