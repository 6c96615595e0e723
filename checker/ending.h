#pragma once
// How a check ends when it is stopped before its end: nothing it started is
// left behind. On SIGINT, SIGTERM and SIGHUP it ends the engine's processes,
// its bus and X server and removes its folder, then exits with 128 + the
// signal's number. Killed outright (SIGKILL) it can do nothing: its X server
// and bus are sent SIGTERM by the kernel as it dies (own_display), the
// engine's processes die with their parent (the engine starts them so), and
// its folder is removed by a keeper that waits for its end.
#include <string>

namespace vantelo {

// Called first in main(), before any thread or process is started.
void EndOnSignals();

// `folder` is removed once this process has ended, however it ends: a keeper
// in a session of its own (no signal to the checker's group or terminal
// reaches it) waits for its end, removes the folder and ends. A stop on a
// signal removes it too, before the exit.
void RemoveFolderAtEnd(const std::string& folder);

// The check ends by itself from here on: a signal no longer interrupts it.
void IgnoreStopSignals();

}  // namespace vantelo
