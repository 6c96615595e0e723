#pragma once
// The variables the launcher sets for itself and its engine (the display
// backend, the page renderer), and the environment the user started it with,
// which every program it starts for the desktop gets instead: the browser, the
// file manager, the session bus and what that bus starts.
#include <gio/gio.h>

#include <functional>

namespace vantelo {

// Sets `name` for this process and the engine's processes, keeping the user's
// own value (or its absence) for the programs started through
// GiveUserEnvironment. Only before the toolkit starts its threads.
void SetForLauncher(const char* name, const char* value);

// The environment as the user gave it, for a program started through `context`.
void GiveUserEnvironment(GAppLaunchContext* context);

// The folder the user started the launcher in, kept before the launcher
// moves to its own program folder; home where it cannot be had.
void KeepUserFolder();
// Runs `start`, which starts a program for the desktop, in the user's folder,
// then moves back: the program starts where the user is, not in the
// launcher's program folder.
void InUserFolder(const std::function<void()>& start);

// Where the desktop gave no session bus, the first to ask for one starts it
// through X (dbus-launch): the toolkit's accessibility bridge as the toolkit
// starts, or the engine, which looks for the accessibility bus for its page
// processes' sandbox. The accessibility bus and every service the session bus
// starts inherit the environment it was started with. This finds or starts it
// first, before the launcher sets anything, so they get the user's. Nothing
// where the desktop gave a bus; an address whose socket is not there counts as
// none.
void ReachSessionBusBeforeChanges();

}  // namespace vantelo
