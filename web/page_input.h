#pragma once
// The keys and mouse buttons a browser gives its pages' users, in the box and
// in every window its pages open: back and forward (Alt+Left, Alt+Right, the
// mouse's back and forward buttons), reload (F5, Ctrl+R; with Shift past the
// cache), zoom (Ctrl with plus, minus, 0 or the wheel, from 50 %, the smallest
// text the engine draws, to 300 %), and a middle click on a link that opens it
// in a new window. None of them reaches the page.
#include <webkit2/webkit2.h>

namespace vantelo {

class ViewNavigation;

// `navigation` is the view's own, told when the user asks for a page.
void TakeBrowserInput(WebKitWebView* view, ViewNavigation& navigation);

}  // namespace vantelo
