#pragma once
// Windows that a page opens (a link with a target, window.open on a click): each
// is a top-level window of the program's own, sharing the page's session and
// keeping its opener; the page may close it. It has the size the page asked
// for, or else a useful one, centred on the monitor of the window that opened
// it, and the page's title.
#include <webkit2/webkit2.h>

#include <string>

#include "platform/screen_geometry.h"

namespace vantelo {

// How a view made for a page's window is set up: as the view that opened it
// (browser_view.cpp), `atLeast` handed on.
using ViewWiring = void (*)(WebKitWebView* view, Size atLeast);

// Lets `view` open new windows, each view made for one set up by `wire`: only
// for a gesture of the user's, and no more than a few a second whatever the
// page asks (the engine's own rule blocks pop-ups that no click asked for too).
void AllowNewWindows(WebKitWebView* view, ViewWiring wire, Size atLeast);

// Opens `uri` in a new window of the program, as a link with a target opens
// one from `opener`'s page (a middle click, the context menu's new window);
// an address that is not http or https opens nothing.
void OpenInNewWindow(WebKitWebView* opener, const std::string& uri);

// The inner size of a page's window: the size the page asked for (0, or the
// engine's smallest window of 100, where it asked none), within the monitor's
// work area; without one, four fifths of the work area, yet no smaller than
// `atLeast` (the launcher's own outer size) where it fits.
GdkRectangle PageWindowSize(int askedWidth, int askedHeight, const GdkRectangle& workArea, Size atLeast);

// Closes every one of them, and frees the views made for windows that never
// showed; done when MainWindow goes.
void CloseAllPageWindows();

}  // namespace vantelo
