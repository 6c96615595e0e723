// The window closed and its records freed from inside a handler, while the
// event that ran it is still being dispatched and more input waits behind it,
// as when the program ends on a fatal error in the middle of a click. In the
// sanitized build any use of what was freed ends the test.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <array>
#include <chrono>
#include <string>

#include "app/main_window_description.h"
#include "tests/support/controls.h"
#include "tests/support/desktop.h"
#include "window/controls.h"
#include "window/main_window.h"
#include "window/shell.h"

namespace vantelo::test {
namespace {

int handled = 0;

void ShutDownInsideTheHandler() {
    ++handled;
    ShutDownShell();
}

std::array<ControlRecord, 10> controls;

// MainWindow's real description, every button's handler ending the window.
const WindowDescription& EndingDescription() {
    static const WindowDescription description = [] {
        const WindowDescription& real = MainWindowDescription();
        for (std::size_t i = 0; i < controls.size(); ++i) {
            controls[i] = real.controls[i];
            if (controls[i].onClick) controls[i].onClick = ShutDownInsideTheHandler;
        }
        WindowDescription d = real;
        d.window.onCreated = nullptr;
        d.controls = controls;
        return d;
    }();
    return description;
}

enum class Reach { Click, Space, AccessKey };

void PrintTo(Reach reach, std::ostream* out) { *out << static_cast<int>(reach); }

class ClosingMidEvent : public ::testing::TestWithParam<Reach> {};

TEST_P(ClosingMidEvent, UsesNothingFreedAndRunsNoHandlerAfterwards) {
    StartDesktopAndShell();
    LoadWindow(EndingDescription());
    WaitUntilSettled(CurrentWindow()->window());
    WriteCaption(LinkButton(3), Text::FromCString("&Go"));
    GtkWidget* second = LinkButton(2).widget;

    switch (GetParam()) {
        case Reach::Click: QueueClickOn(LinkButton(1).widget); break;
        case Reach::Space: QueueKey(GDK_KEY_space, 10); break;
        case Reach::AccessKey: QueueKey(GDK_KEY_g, 0, GDK_MOD1_MASK); break;
    }
    // Behind it, before the program has read any of it: every kind of input the window handles.
    QueueKey(GDK_KEY_space, 5);
    QueueClickOn(second);
    QueueKey(GDK_KEY_Tab);
    QueueKey(GDK_KEY_Right);
    QueueKey(GDK_KEY_Escape);
    SyncInput();
    PumpUntil([] { return handled > 0 && !CurrentWindow(); }, std::chrono::seconds(10));
    // Everything queued behind the first input is in by now (SyncInput); let the
    // toolkit read and dispatch all of it before counting the handlers.
    PumpFor(std::chrono::milliseconds(300));
    while (gtk_events_pending()) gtk_main_iteration();

    EXPECT_EQ(handled, 1);
    EXPECT_EQ(CurrentWindow(), nullptr);
    // No window: the loop returns by itself instead of running for nothing. A
    // guard ends it after a while where it does not, and tells that apart.
    bool guardEnded = false;
    const guint guard = g_timeout_add_seconds(
        30,
        [](gpointer ended) -> gboolean {
            *static_cast<bool*>(ended) = true;
            gtk_main_quit();
            return G_SOURCE_REMOVE;
        },
        &guardEnded);
    RunMessageLoop();
    EXPECT_FALSE(guardEnded) << "the loop ran on with no window";
    if (!guardEnded) g_source_remove(guard);
}

INSTANTIATE_TEST_SUITE_P(Window, ClosingMidEvent, ::testing::Values(Reach::Click, Reach::Space, Reach::AccessKey),
                         [](const ::testing::TestParamInfo<Reach>& info) {
                             switch (info.param) {
                                 case Reach::Click: return std::string("ByAClick");
                                 case Reach::Space: return std::string("BySpace");
                                 case Reach::AccessKey: return std::string("ByAnAccessKey");
                             }
                             return std::string();
                         });

}  // namespace
}  // namespace vantelo::test
