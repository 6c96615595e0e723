#pragma once
// The program's spine: start-up, the load of a window from its description,
// the one event loop on the UI thread, the handlers that events raise, and the
// end, a fatal one included. The shell owns the process's window and the
// order its input goes in.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "window/window_records.h"

namespace vantelo {

class MainWindow;

// The start routine: start the shell, load the window, run the loop. Its
// result is the process's exit status.
int RunProgram(const WindowDescription& description);

// Shell start-up: the toolkit, the program's folder as the current directory.
void StartShell();
// Whether start-up could open a display.
bool DisplayAvailable();
// Builds the window hidden from the description, runs its window-created
// handler, then shows it. A window that cannot be built is fatal.
void LoadWindow(const WindowDescription& description);
// The window as loaded, or nullptr before the load and after the end.
MainWindow* CurrentWindow();
// Whatever the network does, the window shows this soon after the program's start.
inline constexpr std::chrono::seconds kStartUpBudget{5};
// While the window-created handler runs: when its fetches must have ended for
// the window to show within the budget. Nothing at any other time.
std::optional<std::chrono::steady_clock::time_point> StartUpFetchesEndBy();
// Runs until the window is gone; returns the exit status (0).
int RunMessageLoop();
// The clean-up after the loop, and before a fatal exit.
void ShutDownShell();

// Events and the handlers they raise. While the window is being built, or a
// fatal error is being shown, events reach no handler and are lost; otherwise
// a handler runs at once, on the UI thread, from the event that raised it, or,
// while another handler waits for a fetch, once that fetch has ended. Holds
// are counted: each HoldEvents is undone by one ReleaseHeldEvents.
void HoldEvents();
void ReleaseHeldEvents();
// Runs `handler` now, synchronously, unless events are held, nothing is bound
// or a fetch is being waited for (then after it).
void RaiseEvent(Handler handler);

// The only errors a user ever sees: holds every event, shows the error box
// (window/fatal_error.h; standard error when there is no display), cleans up
// and ends the process with status 255. Never returns.
[[noreturn]] void ReportFatalError(const std::string& message);
// No memory for a block of `bytes`: the fatal error that says so.
[[noreturn]] void ReportOutOfMemory(std::size_t bytes);

}  // namespace vantelo
