#include "window/shell.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <optional>
#include <cstdio>
#include <memory>
#include <vector>

#include "base/out_of_memory.h"
#include "base/startup_trace.h"
#include "platform/desktop_identity.h"
#include "platform/display_backend.h"
#include "platform/launcher_environment.h"
#include "web/browser_view.h"
#include "window/client_area.h"
#include "window/control_font.h"
#include "window/event_hold.h"
#include "window/fatal_error.h"
#include "window/input_order.h"
#include "window/keyboard.h"
#include "window/live_window.h"
#include "window/main_window.h"
#include "window/page_tab_exit.h"
#include "window/tab_order.h"
#include "window/window_placement.h"

namespace vantelo {
namespace {

using Clock = std::chrono::steady_clock;

struct ShellState {
    bool displayOpen = false;
    bool loopStarted = false;
    Clock::time_point started;                 // the last start of the shell
    std::optional<Clock::time_point> showBy;   // while a window is being loaded
};

// What showing the window takes once its handler has run: its place for the
// frame, the map.
constexpr std::chrono::milliseconds kTimeToShow{400};

ShellState& Shell() {
    static ShellState state;
    return state;
}

// Dispatches what is already waiting, without waiting for more.
void DispatchWaitingEvents() {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

void OnMainWindowDestroyed(GtkWidget*, gpointer) {
    ShellState& shell = Shell();
    BrowserView::CloseWindowsOfPages();
    if (LiveWindow* live = CurrentWindow()) live->window = nullptr;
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

[[noreturn]] void LoadFailed(GtkWidget* window) {
    if (window && !CurrentWindow()) gtk_widget_destroy(window);
    EndLiveWindow();
    ReportFatalError(kLoadWindowFailed);
}

}  // namespace

bool DisplayAvailable() { return Shell().displayOpen; }

std::optional<std::chrono::steady_clock::time_point> StartUpFetchesEndBy() {
    const ShellState& shell = Shell();
    if (!shell.showBy) return std::nullopt;
    return *shell.showBy - kTimeToShow;
}

void StartShell() {
    ShellState& shell = Shell();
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
            KeepInputInOrder();
        }
    }
    ChangeToProgramFolder();
}

void LoadWindow(const WindowDescription& description) {
    ShellState& shell = Shell();
    if (!shell.displayOpen) ReportFatalError(kLoadWindowFailed);
    // The budget counts from the program's start; a window loaded long after
    // the shell started (a test's) gets most of it from its own start.
    shell.showBy = std::max(shell.started, Clock::now() - std::chrono::seconds(1)) + kStartUpBudget;
    DispatchWaitingEvents();
    HoldEvents();

    GtkWidget* window = BuildMainWindow(description.window);
    if (!window) LoadFailed(nullptr);
    // The controls' font at the size the layout was drawn for, scaled with the window.
    ApplyControlFont(MainWindowScale(window));
    LiveWindow& live = StartLiveWindow(description, window, MainWindowClientArea(window));
    g_signal_connect(window, "destroy", G_CALLBACK(OnMainWindowDestroyed), nullptr);
    ConnectWindowKeys(live);
    ConnectPageTabExit(live);

    // The controls, the last stored first; each one created goes on top.
    std::vector<Control*> created;
    int id = 100;
    for (std::size_t i = description.controls.size(); i-- > 0; id += 10) {
        const ControlRecord& record = description.controls[i];
        std::unique_ptr<Control> control = CreateControl(record, id, description.window);
        if (!control) LoadFailed(window);
        PlaceInClientArea(live.clientArea, control->widget, record.left, record.top, record.width, record.height);
        created.push_back(control.get());
        live.controls[i] = std::move(control);
    }
    for (Control* control : created) gtk_widget_set_visible(control->widget, control->record->visible);
    VANTELO_TRACE("window-built");

    DispatchWaitingEvents();
    ReleaseHeldEvents();

    VANTELO_TRACE("created-start");
    RaiseEvent(description.window.onCreated);
    VANTELO_TRACE("created-end");
    shell.showBy.reset();

    if (CurrentWindow() && CurrentWindow()->window && description.window.visible) {
        const std::vector<std::size_t> order = TabOrder(description.controls);
        if (!gtk_window_get_focus(GTK_WINDOW(window)) && !order.empty())
            gtk_widget_grab_focus(live.controls[order.front()]->widget);
        ShowMainWindow(window, description.controls);
        VANTELO_TRACE("window-shown");
        VANTELO_TRACE_ENGINE(BrowserView::PagesSandboxed());
    }
}

int RunMessageLoop() {
    Shell().loopStarted = true;
    if (!CurrentWindow() || !CurrentWindow()->window) return 0;
    gtk_main();
    return 0;
}

void ShutDownShell() {
    HoldEvents();
    EndLiveWindow();
    DropHeldInput();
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
