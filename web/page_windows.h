#pragma once
// Windows that a page opens (a link with a target, window.open on a click): each
// is a top-level window of the program's own, sharing the page's session and
// keeping its opener; the page may close it. It has the size the page asked
// for, or else a useful one, centred on the monitor of the window that opened
// it, and the page's title.
#include <webkit2/webkit2.h>

namespace vantelo {

// Lets `view` open new windows; the engine's own rule still blocks pop-ups that
// no click asked for.
void AllowNewWindows(WebKitWebView* view);

// The inner size of a page's window: the size the page asked for (0, or the
// engine's smallest window of 100, where it asked none), within the monitor's
// work area; without one, four fifths of the
// work area, yet no smaller than the launcher's own 752 × 486 where it fits.
GdkRectangle PageWindowSize(int askedWidth, int askedHeight, const GdkRectangle& workArea);

// How many such windows are open now.
int OpenPageWindowCount();
// How many views made for such windows have not shown yet.
int WaitingPageViewCount();
// Closes every one of them, and frees the views made for windows that never
// showed; done when MainWindow goes.
void CloseAllPageWindows();

}  // namespace vantelo
