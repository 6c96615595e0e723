// The fatal error box: its look, and the end of a program whose window cannot be built.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <string>

#include "app/main_window_description.h"
#include "tests/support/desktop.h"
#include "tests/support/x_windows.h"
#include "window/fatal_error.h"
#include "window/shell.h"

namespace vantelo::test {
namespace {

// The box is built directly, without showing it, and checked by walking its widget tree.
TEST(FatalErrorDialog, HasTheTitleTheErrorIconTheTextAndOneOkButton) {
    StartDesktopAndShell();
    const std::string text = FatalErrorText(kLoadWindowFailed);
    GtkWidget* dialog = BuildFatalErrorDialog(text);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "错误");
    // No transient parent: the box stands on its own, not over any window.
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), nullptr);
    std::string shown, icon;
    int buttons = 0;
    // Recursive walk over every descendant: shown keeps the named label's text, icon the last
    // image's icon name, and buttons counts each button, so a count of one leaves OK as the only
    // button.
    std::function<void(GtkWidget*)> walk = [&](GtkWidget* w) {
        const char* name = gtk_widget_get_name(w);
        if (GTK_IS_LABEL(w) && std::string(name) == "fatal-error-text") shown = gtk_label_get_text(GTK_LABEL(w));
        if (GTK_IS_IMAGE(w)) {
            const char* n = nullptr;
            gtk_image_get_icon_name(GTK_IMAGE(w), &n, nullptr);
            if (n) icon = n;
        }
        if (GTK_IS_BUTTON(w)) ++buttons;
        if (GTK_IS_CONTAINER(w)) {
            GList* children = gtk_container_get_children(GTK_CONTAINER(w));
            for (GList* l = children; l; l = l->next) walk(GTK_WIDGET(l->data));
            // The list is the caller's to free; the widgets in it stay owned by the dialog.
            g_list_free(children);
        }
    };
    walk(dialog);
    EXPECT_EQ(shown, "运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n");
    EXPECT_EQ(icon, "dialog-error");
    EXPECT_EQ(buttons, 1);
    EXPECT_NE(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK), nullptr);
    gtk_widget_destroy(dialog);
}

TEST(FatalError, AWindowThatCannotBeBuiltShowsTheBoxAndExitsWith255AfterOk) {
    StartDesktop();
    const pid_t child = fork();
    if (child == 0) {
        StartShell();
        // Static, so the array still exists for as long as description.controls points to it.
        static ControlRecord broken[] = {{static_cast<ControlKind>(99), "broken", 0, 0, 10, 10}};
        WindowDescription description = MainWindowDescription();
        description.controls = broken;
        LoadWindow(description);
        _exit(0);  // not reached: the load is fatal
    }
    Display* d = XOpenDisplay(DisplayName().c_str());
    Window box = 0;
    EXPECT_TRUE(PollUntil([&] { return (box = TopLevelTitled(d, "错误")) != 0; })) << "no error box was shown";
    // No main window may exist alongside the box.
    EXPECT_EQ(TopLevelTitled(d, "Vantelo软件"), 0u);
    ASSERT_TRUE(WaitUntilActive(d, box)) << "the error box never took the focus";
    PressKey(GDK_KEY_Return);  // OK has the focus
    int status = 0;
    // Polls up to 500 times, 20 ms apart, for about ten seconds; if the child never exits, status
    // stays 0, which reads as an exit with 0 and so fails the 255 check.
    for (int i = 0; i < 500 && waitpid(child, &status, WNOHANG) == 0; ++i) usleep(20'000);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 255);
    XCloseDisplay(d);
}

}  // namespace
}  // namespace vantelo::test
