#include "app/shell.h"

#include <unistd.h>

#include <climits>
#include <string>

#include "app/client_area.h"
#include "app/control_font.h"
#include "app/desktop_identity.h"
#include "app/display_backend.h"
#include "app/fatal_error.h"
#include "app/input_order.h"
#include "app/keyboard.h"
#include "app/main_window.h"
#include "app/page_tab_exit.h"
#include "app/startup_trace.h"
#include "app/tab_order.h"
#include "app/window_placement.h"
#include "web/engine_session.h"
#include "web/page_windows.h"
#include "web/render_workaround.h"

namespace vantelo {
namespace {

struct ShellState {
    bool displayOpen = false;
    int eventHoldCount = 0;
    bool loopStarted = false;
    std::unique_ptr<LiveWindow> live;
};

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
    CloseAllPageWindows();
    if (shell.live) shell.live->window = nullptr;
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

// The window goes first, and its handlers with it: they hold the live window
// record and the controls, which go only then.
void DestroyLiveWindow() {
    ShellState& shell = Shell();
    if (shell.live && shell.live->window) gtk_widget_destroy(shell.live->window);
    shell.live.reset();
}

[[noreturn]] void LoadFailed(GtkWidget* window) {
    if (window && !Shell().live) gtk_widget_destroy(window);
    DestroyLiveWindow();
    ReportFatalError(kLoadWindowFailed);
}

}  // namespace

int EventHoldCount() { return Shell().eventHoldCount; }
void HoldEvents() { ++Shell().eventHoldCount; }
void ReleaseHeldEvents() {
    if (Shell().eventHoldCount > 0) --Shell().eventHoldCount;
}
void RaiseEvent(Handler handler) {
    if (Shell().eventHoldCount == 0 && handler) handler();
}

bool DisplayAvailable() { return Shell().displayOpen; }
LiveWindow* CurrentWindow() { return Shell().live.get(); }

Control* FindControl(std::string_view name) {
    LiveWindow* live = CurrentWindow();
    if (!live) return nullptr;
    for (auto& control : live->controls)
        if (control && name == control->record->name) return control.get();
    return nullptr;
}

void StartShell() {
    ShellState& shell = Shell();
    if (!shell.displayOpen) {
        NameProgramForTheDesktop();
        PinDisplayBackend();
        // Before the toolkit starts its threads, and after the display backend
        // is chosen: the environment is read by them, and changing it under
        // them is not safe.
        ApplyRenderWorkaround();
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
    DispatchWaitingEvents();
    HoldEvents();

    GtkWidget* window = BuildMainWindow(description.window);
    if (!window) LoadFailed(nullptr);
    // The controls' font at the size the layout was drawn for, scaled with the window.
    ApplyControlFont(MainWindowScale(window));
    shell.live = std::make_unique<LiveWindow>();
    LiveWindow& live = *shell.live;
    live.description = &description;
    live.window = window;
    live.clientArea = MainWindowClientArea(window);
    live.controls.resize(description.controls.size());
    g_signal_connect(window, "destroy", G_CALLBACK(OnMainWindowDestroyed), nullptr);
    ConnectWindowKeys(live);
    ConnectPageTabExit(live);

    // The controls, the last stored first; each one created goes on top.
    std::vector<Control*> created;
    int id = 100;
    for (std::size_t i = description.controls.size(); i-- > 0; id += 10) {
        const ControlRecord& record = description.controls[i];
        std::unique_ptr<Control> control = CreateControl(record, id);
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

    if (shell.live && shell.live->window && description.window.visible) {
        const std::vector<std::size_t> order = TabOrder(description.controls);
        if (!gtk_window_get_focus(GTK_WINDOW(window)) && !order.empty())
            gtk_widget_grab_focus(live.controls[order.front()]->widget);
        ShowMainWindow(window);
        VANTELO_TRACE("window-shown");
        VANTELO_TRACE_ENGINE();
    }
}

int RunMessageLoop() {
    ShellState& shell = Shell();
    shell.loopStarted = true;
    if (!shell.live || !shell.live->window) return 0;
    gtk_main();
    return 0;
}

void ShutDownShell() {
    HoldEvents();
    DestroyLiveWindow();
    DropHeldInput();
    ReleaseEngineSession();  // after the views, which hold it too
}

int RunProgram() {
    StartShell();
    VANTELO_TRACE("shell-started");
    LoadWindow(MainWindowDescription());
    const int status = RunMessageLoop();
    ShutDownShell();
    return status;
}

}  // namespace vantelo
