#include "window/shell.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <memory>
#include <optional>

#include "base/fetch_in_progress.h"
#include "base/out_of_memory.h"
#include "base/startup_trace.h"
#include "platform/desktop_identity.h"
#include "platform/display_backend.h"
#include "platform/launcher_environment.h"
#include "web/browser_view.h"
#include "window/fatal_error.h"
#include "window/input_order.h"
#include "window/keyboard.h"
#include "window/main_window.h"
#include "window/page_tab_exit.h"

namespace vantelo {
namespace {

using Clock = std::chrono::steady_clock;

// What the process has of the shell: one, from the first start to the exit.
struct Shell {
    bool displayOpen = false;
    bool loopStarted = false;
    Clock::time_point started;                // the last start of the shell
    std::optional<Clock::time_point> showBy;  // while a window is being loaded
    int holds = 0;                            // events held while above 0
    std::unique_ptr<InputOrder> input;        // once the toolkit runs
    std::unique_ptr<MainWindow> window;       // from the load to the end
};

// What showing the window takes once its handler has run: its place for the
// frame, the map.
constexpr std::chrono::milliseconds kTimeToShow{400};

// Lives as long as the process: what it holds goes at the end of the run,
// before the toolkit is gone, never by a destructor after main.
Shell& TheShell() {
    static Shell* shell = new Shell();
    return *shell;
}

// Dispatches what is already waiting, without waiting for more.
void DispatchWaitingEvents() {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// The window is gone (closed by the user, or at the end): the loop ends.
void WindowGone() {
    Shell& shell = TheShell();
    if (shell.input) shell.input->Watch(nullptr);
    if (shell.loopStarted && gtk_main_level() > 0) gtk_main_quit();
}

void ChangeToProgramFolder() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return;
    std::string folder(path, static_cast<std::size_t>(n));
    const std::size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
    if (!folder.empty() && chdir(folder.c_str()) != 0) {
        // Ignored: the program reads nothing relative to it.
    }
}

[[noreturn]] void LoadFailed() {
    TheShell().window.reset();
    ReportFatalError(kLoadWindowFailed);
}

}  // namespace

bool DisplayAvailable() { return TheShell().displayOpen; }

MainWindow* CurrentWindow() { return TheShell().window.get(); }

std::optional<std::chrono::steady_clock::time_point> StartUpFetchesEndBy() {
    const Shell& shell = TheShell();
    if (!shell.showBy) return std::nullopt;
    return *shell.showBy - kTimeToShow;
}

void HoldEvents() { ++TheShell().holds; }

void ReleaseHeldEvents() {
    Shell& shell = TheShell();
    if (shell.holds > 0) --shell.holds;
}

void RaiseEvent(Handler handler) {
    if (TheShell().holds > 0 || !handler) return;
    // Raised while a handler waits for a fetch (not by input, which waits
    // itself, but by an assistive technology's click, say): after it.
    if (FetchWaitRunning()) return WhenNoFetch(handler);
    handler();
}

void StartShell() {
    Shell& shell = TheShell();
    shell.started = Clock::now();
    SetOutOfMemoryHandler(ReportOutOfMemory);
    if (!shell.displayOpen) {
        NameProgramForTheDesktop();
        ReachSessionBusBeforeChanges();
        PinDisplayBackend();
        // Before the toolkit starts its threads, and after the display backend
        // is chosen: the environment is read by them, and changing it under
        // them is not safe.
        BrowserView::PrepareEngine();
        // No arguments are handed on: the toolkit's own options are not read either.
        shell.displayOpen = gtk_init_check(nullptr, nullptr);
        if (shell.displayOpen) {
            NameWindowClassForTheDesktop();
            shell.input = std::make_unique<InputOrder>();
        }
    }
    // Kept first: the programs started for the user start where the user is.
    KeepUserFolder();
    ChangeToProgramFolder();
}

void LoadWindow(const WindowDescription& description) {
    Shell& shell = TheShell();
    if (!shell.displayOpen) ReportFatalError(kLoadWindowFailed);
    // The budget counts from the program's start; a window loaded long after
    // the shell started (a test's) gets most of it from its own start.
    shell.showBy = std::max(shell.started, Clock::now() - std::chrono::seconds(1)) + kStartUpBudget;
    DispatchWaitingEvents();
    HoldEvents();

    shell.window = MainWindow::Build(description, WindowGone);
    if (!shell.window) LoadFailed();
    MainWindow& window = *shell.window;
    shell.input->Watch(window.window());
    ConnectWindowKeys(window);
    ConnectPageTabExit(window);
    if (!window.AddControls()) LoadFailed();
    VANTELO_TRACE("window-built");

    DispatchWaitingEvents();
    ReleaseHeldEvents();

    VANTELO_TRACE("created-start");
    RaiseEvent(description.window.onCreated);
    VANTELO_TRACE("created-end");
    shell.showBy.reset();

    if (shell.window && shell.window->window() && description.window.visible) {
        shell.window->Show();
        VANTELO_TRACE("window-shown");
        VANTELO_TRACE_ENGINE(BrowserView::PagesSandboxed());
    }
}

int RunMessageLoop() {
    Shell& shell = TheShell();
    shell.loopStarted = true;
    if (!shell.window || !shell.window->window()) return 0;
    gtk_main();
    return 0;
}

void ShutDownShell() {
    Shell& shell = TheShell();
    HoldEvents();
    // The window first, and its handlers with it: they hold its controls.
    shell.window.reset();
    if (shell.input) shell.input->Drop();
    BrowserView::ReleaseEngine();  // after the views, which hold it too
}

void ReportFatalError(const std::string& message) {
    HoldEvents();
    const std::string text = FatalErrorText(message);
    if (DisplayAvailable()) {
        GtkWidget* dialog = BuildFatalErrorDialog(text);
        gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK));
        gtk_dialog_run(GTK_DIALOG(dialog));
        gtk_widget_destroy(dialog);
    } else {
        std::fputs(text.c_str(), stderr);
    }
    ShutDownShell();
    std::fflush(nullptr);
    _exit(kFatalExitStatus);
}

void ReportOutOfMemory(std::size_t bytes) { ReportFatalError(OutOfMemoryMessage(bytes)); }

int RunProgram(const WindowDescription& description) {
    StartShell();
    VANTELO_TRACE("shell-started");
    LoadWindow(description);
    const int status = RunMessageLoop();
    ShutDownShell();
    return status;
}

}  // namespace vantelo
