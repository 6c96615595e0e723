// The load of MainWindow step by step: built hidden, controls made in reverse
// stored order while events are held, the created handler run before the show.
#include <gtest/gtest.h>

#include "tests/support/bounded_loop.h"
#include "tests/support/controls.h"
#include "tests/support/desktop.h"
#include "tests/support/recording_window.h"
#include "window/controls.h"
#include "window/main_window.h"
#include "window/shell.h"

// Last, and a block of their own: the X11 header's macros clash with names in
// the headers above.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace vantelo::test {
namespace {

// The first control shown while MainWindow is still hidden: by then every
// control is made, and the window is still being built.
struct DuringTheBuild {
    bool done = false;
    bool handlersRan = true;
};

// Whether a handler raised now runs: not while events are held.
bool HandlersRunNow() {
    static bool ran;
    ran = false;
    RaiseEvent([] { ran = true; });
    return ran;
}

gboolean ClickWhileBuilding(GSignalInvocationHint*, guint, const GValue* params, gpointer data) {
    auto* during = static_cast<DuringTheBuild*>(data);
    MainWindow* live = CurrentWindow();
    Control* first = live ? live->Find("按钮1") : nullptr;
    Control* edition = live ? live->Find("按钮7") : nullptr;
    if (during->done || !live || !live->window() || gtk_widget_get_visible(live->window()) || !first || !edition)
        return TRUE;
    if (!gtk_widget_is_ancestor(GTK_WIDGET(g_value_get_object(&params[0])), live->window())) return TRUE;
    during->done = true;
    during->handlersRan = HandlersRunNow();
    ClickButton(*first);
    ClickButton(*edition);
    return FALSE;  // once is enough
}

TEST(Load, ClicksDuringTheBuildReachNoHandlerAndAreNotReplayed) {
    StartDesktopAndShell();
    DuringTheBuild during;
    const guint show = g_signal_lookup("show", GTK_TYPE_WIDGET);
    g_signal_add_emission_hook(show, 0, ClickWhileBuilding, &during, nullptr);
    LoadRecordingWindow();
    ASSERT_TRUE(during.done);
    EXPECT_FALSE(during.handlersRan);
    EXPECT_TRUE(HandlersRunNow());
    PumpFor(std::chrono::milliseconds(200));
    EXPECT_EQ(HandlerLog(), std::vector<std::string>{"created"});
    // Once shown, clicks arrive (a busy machine may take a while to read them).
    ClickWidget(EditionButton().widget);
    PumpUntil([] { return HandlerLog().size() >= 2; }, std::chrono::seconds(5));
    EXPECT_EQ(HandlerLog(), (std::vector<std::string>{"created", "按钮7"}));
}

TEST(Load, TheCreatedHandlerRunsOnceWhileHiddenWithEveryControlThenTheWindowShowsFocusedOnButton1) {
    StartDesktopAndShell();
    LoadWindow(RecordingDescription());
    EXPECT_TRUE(CreatedWhileHiddenWithControls());
    EXPECT_TRUE(gtk_widget_get_visible(CurrentWindow()->window()));
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(CurrentWindow()->window())), LinkButton(1).widget);
    PumpUntil([] { return MappedAndFramed(CurrentWindow()->window()); });
    EXPECT_EQ(HandlerLog(), std::vector<std::string>{"created"});
}

// What the title bar's close button does: the window manager is asked to close
// the window (_NET_CLOSE_WINDOW) and asks the window itself (WM_DELETE_WINDOW).
void AskTheWindowManagerToClose(GtkWidget* window) {
    Display* d = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = GDK_WINDOW_XID(gtk_widget_get_window(window));
    e.xclient.message_type = XInternAtom(d, "_NET_CLOSE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = 2;  // from a pager or the like: direct user action
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
    XFlush(d);
}

TEST(Load, ClosingByTheWindowManagerEndsTheLoopWithZero) {
    StartDesktopAndShell();
    LoadRecordingWindow();
    ASSERT_NE(CurrentWindow()->window(), nullptr);
    AskTheWindowManagerToClose(CurrentWindow()->window());  // read once the loop runs
    const LoopEnd end = RunMessageLoopAtMost(std::chrono::seconds(20));
    EXPECT_TRUE(end.byItself) << "the loop went on after the window was closed";
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(CurrentWindow()->window(), nullptr);
}

}  // namespace
}  // namespace vantelo::test
