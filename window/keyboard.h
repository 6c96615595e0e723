#pragma once
// MainWindow's own keys, seen before the focused control sees them: Esc closes
// the window, Tab and Shift+Tab walk the tab order, Alt with a letter or digit
// clicks the button whose caption carries that access key, and Space pushes the
// focused button down and clicks it when it comes up.
#include <gtk/gtk.h>

namespace vantelo {

class MainWindow;

void ConnectWindowKeys(MainWindow& mainWindow);
// True when the window took the key; otherwise it goes on to the focused control.
bool HandleWindowKey(MainWindow& mainWindow, const GdkEventKey& key);

}  // namespace vantelo
