#pragma once
// MainWindow's place and size, kept right for the window's life: measured
// through the platform's frame backend (window_frame.h), worked out by the
// plain arithmetic (window_geometry.h) and applied here. It also takes the
// window into a page's full screen and back, and undoes a maximise that a
// window manager makes anyway.
#include <gtk/gtk.h>

#include "window/window_geometry.h"
#include "window/window_records.h"

namespace vantelo {

// Before the window is realized: the frame backend, and the title bar a
// Wayland window draws itself.
void PreparePlacement(GtkWidget* window, const WindowRecord& record);
// Once realized, hidden: the description's scale, the frame request, and a
// first place for the described outer size.
void StartPlacement(GtkWidget* window);
// Just before the first show: the frame as answered, the client area grown
// where the controls need it, the window centred for its real outer size.
// `controls` are the description's, whose extent the client area must hold.
void PlaceForShow(GtkWidget* window, std::span<const ControlRecord> controls);

// The factor by which the whole description is drawn in this window: the
// desktop's text scale above 1, else 1. Fonts are scaled by the same factor.
double MainWindowScale(GtkWidget* window);

// A page asks for full screen (`on`) or leaves it. The size constraints are
// lifted before the window manager is asked, and restored, with the outer
// rectangle and client area as they were, once the window is back.
void PageFullScreenChanged(GtkWidget* window, bool on);

}  // namespace vantelo
