#pragma once
// Rectangles on the screen as plain numbers, and the one rule for centring a
// window on an area: what the main window, the windows pages open and the
// download dialogs are placed by.
namespace vantelo {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Size {
    int width = 0, height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// What is drawn around a window's client area, in device pixels.
struct FrameExtents {
    int left = 0, right = 0, top = 0, bottom = 0;
    friend bool operator==(const FrameExtents&, const FrameExtents&) = default;
};

// Where something `outer` long starts, centred on `screen`, relative to the
// screen's start: (screen − outer) / 2, truncated toward zero.
constexpr int CentredOrigin(int screen, int outer) { return (screen - outer) / 2; }

}  // namespace vantelo
