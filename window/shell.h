#pragma once
// The program's spine: start-up, the load of a window from its description,
// the one event loop on the UI thread, and the end, a fatal one included.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "window/window_records.h"

namespace vantelo {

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
// Whatever the network does, the window shows this soon after the program's start.
inline constexpr std::chrono::seconds kStartUpBudget{5};
// While the window-created handler runs: when its fetches must have ended for
// the window to show within the budget. Nothing at any other time.
std::optional<std::chrono::steady_clock::time_point> StartUpFetchesEndBy();
// Runs until the window is gone; returns the exit status (0).
int RunMessageLoop();
// The clean-up after the loop, and before a fatal exit.
void ShutDownShell();

// The only errors a user ever sees: holds every event, shows the error box
// (window/fatal_error.h; standard error when there is no display), cleans up
// and ends the process with status 255. Never returns.
[[noreturn]] void ReportFatalError(const std::string& message);
// No memory for a block of `bytes`: the fatal error that says so.
[[noreturn]] void ReportOutOfMemory(std::size_t bytes);

}  // namespace vantelo
