#pragma once
// The name the desktop knows the program by: its desktop entry's,
// org.vantelo.Launcher. The window carries it as its WM_CLASS (X11) and its
// application id (Wayland), so that docks, taskbars and the start-up
// notification find the entry and show its icon and name.
namespace vantelo {

inline constexpr const char* kDesktopEntryId = "org.vantelo.Launcher";

// Before the toolkit starts: the program's name and its title for the desktop.
void NameProgramForTheDesktop();
// Once the toolkit runs, before the first window: the class half of WM_CLASS,
// which the toolkit would otherwise make from the name with a capital first letter.
void NameWindowClassForTheDesktop();

}  // namespace vantelo
