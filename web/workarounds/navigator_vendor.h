#pragma once
// The engine tells pages that it is made by "Apple Computer, Inc."
// (navigator.vendor), as every WebKit does. On a desktop that is not a Mac,
// film sites' players read that as a WebKit set-top box: shaka-player then
// caps the picture at the screen's size and refuses a film whose every
// rendition is wider ("content unsupported"). The launcher's pages see an
// empty vendor instead, as in browsers that are neither Safari nor Chrome.
//
// Seen on: WebKitGTK 2.50.6 (Debian 12's webkit2gtk-4.1) with shaka-player 5.2.
// Upstream: the vendor is the engine's on purpose, for every port
// (WEBCORE_NAVIGATOR_VENDOR in WebCore's NavigatorBase.cpp); the set-top box is
// shaka-player's reading of it (lib/device/webkit_stb.js), for which no report
// about a desktop was found.
// Remove when: the engine reports another vendor off Apple's platforms, or
// shaka-player stops taking the vendor for a set-top box: drop the script and
// run the shaka row of the media tests (tests/web/media_test.cpp).
#include <webkit2/webkit2.h>

namespace vantelo {

// Adds the script that gives pages the empty vendor, in every frame, before
// the page's own scripts run; views related to this one share it.
void PresentDesktopVendor(WebKitUserContentManager* content);

}  // namespace vantelo
