#pragma once
// What is drawn around a window's client area, measured per platform: the
// window manager's frame under X11 (window_frame_x11.cpp), the toolkit's own
// title bar on Wayland (window_frame_wayland.cpp). The arithmetic that uses it
// is the window's (window/window_geometry.h).
#include <gtk/gtk.h>

#include <memory>

#include "platform/screen_geometry.h"

namespace vantelo {

class WindowFrame {
public:
    virtual ~WindowFrame() = default;
    // Before the window is realized: a title bar the toolkit draws goes on now.
    virtual void Prepare(GtkWindow*) {}
    // Once the window is realized and before it is first shown: asks what frame
    // will be added. The answer is read later, so it is worked on while the
    // window is being built.
    virtual void Request(GtkWindow*) {}
    // The answer to Request, waiting a bounded while for it; no frame without
    // a window manager that answers.
    virtual FrameExtents Await(GtkWindow* window) = 0;
    // The frame of a mapped window as last announced.
    virtual FrameExtents Current(GtkWindow* window) = 0;
    // Whether `event` announces a new frame for the window.
    virtual bool IsChange(const GdkEventProperty*) const { return false; }
    // Whether the window manager has already put the window in full screen or
    // maximised it, as its own word on the window says: it may announce the
    // frame for that state before the toolkit has learnt of the state.
    virtual bool OutOfNormalState(GtkWindow*) const { return false; }
    // Whether the program may place its window itself (a Wayland compositor places it).
    virtual bool CanPlace() const { return true; }
    // The program has asked for the frame's corner at (x, y), device pixels.
    virtual void Placed(GtkWindow*, int /*x*/, int /*y*/) {}
    // Device pixels per toolkit pixel in which the frame and the monitor are measured.
    virtual int DeviceScale(GtkWindow*) const { return 1; }
};

// The backend for the display the window is on.
std::unique_ptr<WindowFrame> NewWindowFrame(GtkWindow* window);

std::unique_ptr<WindowFrame> NewX11WindowFrame();
std::unique_ptr<WindowFrame> NewWaylandWindowFrame();  // nullptr where the toolkit has no Wayland
std::unique_ptr<WindowFrame> NewBareWindowFrame();     // any other display: no frame known

}  // namespace vantelo
