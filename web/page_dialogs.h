#pragma once
// Dialogs the engine shows inside a view: a page's alert, confirm and prompt,
// and a site's password prompt. Each takes the keyboard as soon as it shows,
// Tab and Shift+Tab walk its fields (wrapping), and Esc dismisses it.
#include <webkit2/webkit2.h>

#include <optional>

namespace vantelo {

void GiveDialogsTheKeys(WebKitWebView* view);

// The dialog the view shows now, or nullptr.
GtkWidget* OpenPageDialog(WebKitWebView* view);
// Puts the focus into the dialog (its first field) unless it is there already.
void FocusPageDialog(WebKitWebView* view);
// Esc while the view shows a dialog: nothing without one; with one, true when
// the dialog was dismissed now, false when the key goes on to it (the focus is
// put into it), which dismisses it.
std::optional<bool> EscapePageDialog(WebKitWebView* view);
// The next (previous) field of the dialog, after the last the first; false
// without a dialog.
bool MoveFocusInPageDialog(WebKitWebView* view, bool backwards);

}  // namespace vantelo
