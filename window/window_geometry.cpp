#include "window/window_geometry.h"

#include <algorithm>
#include <cmath>

namespace vantelo {
namespace {

// Largest resolution taken seriously: beyond it the window would be many
// screens wide whatever is done.
constexpr double kLargestScale = 8.0;

// Floor division for a positive divisor.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

int NonNegative(int v) { return std::max(v, 0); }

}  // namespace

double DescriptionScale(double fontDpi) {
    if (!(fontDpi > 0)) return 1.0;  // none set (or not a number)
    return std::clamp(fontDpi / kDesignDpi, 1.0, kLargestScale);
}

int Scaled(int length, double scale) { return static_cast<int>(std::lround(length * scale)); }

Rect ScaledRect(const Rect& r, double scale) {
    const int left = Scaled(r.x, scale), top = Scaled(r.y, scale);
    return Rect{left, top, Scaled(r.x + r.width, scale) - left, Scaled(r.y + r.height, scale) - top};
}

Size ControlsExtent(std::span<const ControlRecord> controls) {
    Size extent;
    for (const ControlRecord& c : controls) {
        if (c.kind == ControlKind::HtmlViewer || !c.visible) continue;
        extent.width = std::max(extent.width, c.left + c.width);
        extent.height = std::max(extent.height, c.top + c.height);
    }
    return extent;
}

WindowGeometry ComputeWindowGeometry(const GeometryRequest& q) {
    const int d = std::max(q.deviceScale, 1);
    const FrameExtents f{NonNegative(q.frame.left), NonNegative(q.frame.right), NonNegative(q.frame.top),
                         NonNegative(q.frame.bottom)};
    const int outerWidth = Scaled(q.outer.width, q.scale) * d;
    const int outerHeight = Scaled(q.outer.height, q.scale) * d;

    WindowGeometry g;
    g.clientSize.width = std::max(FloorDiv(outerWidth - f.left - f.right, d), Scaled(q.needed.width, q.scale));
    g.clientSize.height = std::max(FloorDiv(outerHeight - f.top - f.bottom, d), Scaled(q.needed.height, q.scale));
    g.clientSize.width = std::max(g.clientSize.width, 1);
    g.clientSize.height = std::max(g.clientSize.height, 1);
    g.outer.width = g.clientSize.width * d + f.left + f.right;
    g.outer.height = g.clientSize.height * d + f.top + f.bottom;

    int x, y;  // device pixels
    if (q.centred) {
        x = q.monitor.x + CentredOrigin(q.monitor.width, g.outer.width);
        y = q.monitor.y + CentredOrigin(q.monitor.height, g.outer.height);
    } else {
        x = Scaled(q.left, q.scale) * d;
        y = Scaled(q.top, q.scale) * d;
    }
    // The toolkit places in its own pixels: truncated toward zero, as the
    // centring itself is.
    g.x = x / d;
    g.y = y / d;
    g.outer.x = g.x * d;
    g.outer.y = g.y * d;
    g.client = Rect{g.outer.x + f.left, g.outer.y + f.top, g.clientSize.width * d, g.clientSize.height * d};
    return g;
}

}  // namespace vantelo
