#pragma once
// MainWindow once built: its description, its widgets and its live controls.
// One per process, made by the shell's load and gone at its end; the handlers,
// the keys and the input order find it here.
#include <gtk/gtk.h>

#include <memory>
#include <string_view>
#include <vector>

#include "window/controls.h"
#include "window/window_records.h"

namespace vantelo {

struct LiveWindow {
    const WindowDescription* description = nullptr;
    GtkWidget* window = nullptr;       // nullptr once the window is destroyed
    GtkWidget* clientArea = nullptr;
    std::vector<std::unique_ptr<Control>> controls;  // indexed in stored order
    Control* pushedBySpace = nullptr;  // the button held down by Space, if any
};

// The window as loaded, or nullptr before the load and after the end.
LiveWindow* CurrentWindow();
// The control of that name, or nullptr.
Control* FindControl(std::string_view name);

// The record of a window just built from `description`, its controls still to come.
LiveWindow& StartLiveWindow(const WindowDescription& description, GtkWidget* window, GtkWidget* clientArea);
// The window goes first, and its handlers with it: they hold the record and
// the controls, which go only then.
void EndLiveWindow();

}  // namespace vantelo
