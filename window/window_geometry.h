#pragma once
// MainWindow's geometry as plain arithmetic: from the monitor, the frame the
// window manager (or the toolkit's own title bar) adds, the text scale and the
// device scale to the outer rectangle and the client area. Nothing of the
// toolkit lives here; the platform's frame backends (platform/window_frame.h)
// measure what goes in, window_placement.cpp applies what comes out. The
// rectangles and the centring rule are the platform's (platform/screen_geometry.h).
#include <span>

#include "platform/screen_geometry.h"
#include "window/window_records.h"

namespace vantelo {

// The font resolution every layout was drawn for.
inline constexpr double kDesignDpi = 96.0;

// The factor by which the whole description (window, places, sizes, font) is
// drawn: the text scale (the font resolution over 96 dpi) when it is above 1,
// otherwise 1, so that nothing is ever drawn smaller than designed. A
// resolution of 0 or less means the desktop sets none.
double DescriptionScale(double fontDpi);

// A length of the description at `scale`, to the nearest pixel.
int Scaled(int length, double scale);
// A rectangle of the description at `scale`. Its edges are scaled, not its
// size, so controls that meet still meet.
Rect ScaledRect(const Rect& r, double scale);

// How much of the client area the controls need to show whole: the right and
// bottom edges of every control but the BrowserBox, whose overhang past the
// edges is clipped by design. For the stored description, 736 × 451.
Size ControlsExtent(std::span<const ControlRecord> controls);

struct GeometryRequest {
    Rect monitor;           // the primary monitor, device pixels
    FrameExtents frame;     // device pixels; all 0 without a frame
    Size outer;             // the described outer size (752 × 486)
    Size needed;            // ControlsExtent of the description (736 × 451)
    double scale = 1.0;     // DescriptionScale
    int deviceScale = 1;    // device pixels per toolkit pixel (GDK_SCALE)
    bool centred = true;    // on the monitor; else at the stored origin
    int left = 0, top = 0;  // the stored origin, description pixels
};

struct WindowGeometry {
    Rect outer;        // frame included, device pixels on the screen
    Rect client;       // device pixels on the screen
    Size clientSize;   // the client area in toolkit pixels
    int x = 0, y = 0;  // the frame's top-left corner in toolkit pixels
    friend bool operator==(const WindowGeometry&, const WindowGeometry&) = default;
};

// The outer rectangle is the described size at the scale, in device pixels,
// unless the frame leaves the controls less than they need: then it grows by
// the difference. Either way it is centred on the monitor for its real size.
// The client area is a whole number of toolkit pixels; where the frame makes
// that impossible at the exact size, the outer size is one device pixel short.
WindowGeometry ComputeWindowGeometry(const GeometryRequest& request);

}  // namespace vantelo
