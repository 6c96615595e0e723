#pragma once
// Starts the desktop's default handler for an address (the web browser for a
// web address, the file manager for a folder) as the desktop itself would:
// on the screen of the window that asked, with that click's time, so that it
// comes to the front, and with the user's environment rather than the
// launcher's. It runs on its own; a failure is its own to show.
#include <gtk/gtk.h>

namespace vantelo {

// `uri` as GIO takes it; `parent`: the window whose click asked, or none.
void OpenWithDefaultHandler(const char* uri, GtkWindow* parent);

}  // namespace vantelo
