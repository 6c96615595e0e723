#pragma once
// MainWindow's place and size, kept right for the window's life: measured
// through the platform's frame backend (platform/window_frame.h), worked out by
// the plain arithmetic (window_geometry.h) and applied here, the client area's
// size with it. It also takes the window into a page's full screen and back,
// and undoes a maximise that a window manager makes anyway.
#include <gtk/gtk.h>

#include <memory>
#include <span>

#include "platform/window_frame.h"
#include "window/window_geometry.h"
#include "window/window_records.h"

namespace vantelo {

class WindowPlacement {
public:
    // Before `window` is realized: the frame backend, and the title bar a
    // Wayland window draws itself. `clientArea` is the window's child, sized
    // here; `record` says where and how large the window is.
    WindowPlacement(GtkWidget* window, GtkWidget* clientArea, const WindowRecord& record);
    ~WindowPlacement();
    WindowPlacement(const WindowPlacement&) = delete;
    WindowPlacement& operator=(const WindowPlacement&) = delete;

    // Once realized, hidden: the description's scale, the frame request, and a
    // first place for the described outer size.
    void Start();
    // Just before the first show: the frame as answered, the client area grown
    // where the controls need it, the window centred for its real outer size.
    // `controls` are the description's, whose extent the client area must hold.
    void PlaceForShow(std::span<const ControlRecord> controls);

    // The factor by which the whole description is drawn in this window: the
    // desktop's text scale above 1, else 1. Fonts are scaled by the same factor.
    double scale() const { return scale_; }

    // A page asks for full screen (`on`) or leaves it. The size constraints are
    // lifted before the window manager is asked, and restored, with the outer
    // rectangle and client area as they were, once the window is back.
    void PageFullScreenChanged(bool on);

private:
    WindowGeometry Compute(const FrameExtents& frame) const;
    void Apply(const WindowGeometry& g, bool move);
    void SetSizeFixed(bool fixed);
    void HoldSize();
    void PutBack();
    void RestoreIfBack();
    bool FrameIsTheWindows() const;
    static gboolean OnStateChanged(GtkWidget*, GdkEventWindowState* event, gpointer self);
    static gboolean OnConfigured(GtkWidget*, GdkEventConfigure* event, gpointer self);
    static gboolean OnPropertyChanged(GtkWidget*, GdkEventProperty* event, gpointer self);
    static gboolean ReconsiderFrame(gpointer self);

    GtkWidget* window_;
    GtkWidget* clientArea_;
    const WindowRecord& record_;
    std::unique_ptr<WindowFrame> frame_;
    double scale_ = 1.0;
    Size needed_;
    WindowGeometry placed_;  // as last applied
    bool shown_ = false;
    gint64 shownAt_ = 0;
    int normalX_ = 0, normalY_ = 0;  // where the frame's corner last stood in the normal state
    bool pageFullScreen_ = false;    // a page holds full screen
    bool lifted_ = false;            // size constraints lifted for it
    gint64 settleUntil_ = 0;         // while set, the rectangle is held at `placed_`
    guint frameCheck_ = 0;           // a new frame to be looked at
    gint64 frameSeenAt_ = 0;         // when it was announced
};

}  // namespace vantelo
