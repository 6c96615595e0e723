#pragma once
// Tab past the last field of the page (or Shift+Tab past its first): the engine
// hands the focus back to MainWindow, which gives it to the control after (or
// before) the BrowserBox in the window's own tab order, as Tab does between
// the window's controls.
#include <gtk/gtk.h>

namespace vantelo {

class MainWindow;

void ConnectPageTabExit(MainWindow& mainWindow);

// Whether the key being handled now is a Tab that a page of the window has
// handed back after it took the focus out of the page
// (BrowserView::TakeBackTab). It has done its work and must not move the
// focus a second time.
bool IsTabBackFromPage(MainWindow& mainWindow);

}  // namespace vantelo
