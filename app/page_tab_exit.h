#pragma once
// Tab past the last field of the page (or Shift+Tab past its first): the engine
// hands the focus back to MainWindow, which gives it to the control after (or
// before) the BrowserBox in the window's own tab order, as Tab does between
// the window's controls.
#include <gtk/gtk.h>

namespace vantelo {

struct LiveWindow;

void ConnectPageTabExit(LiveWindow& live);

// The Tab key being handled now goes on to the page in `view`.
void NoteTabForPage(GtkWidget* view);
// Whether the key being handled now is that Tab coming back: the engine hands
// a key back to the window when the page leaves it unhandled, and a Tab that
// took the focus out of the page comes back so, after the focus has moved. It
// has done its work and must not move the focus a second time.
bool IsTabBackFromPage();

}  // namespace vantelo
