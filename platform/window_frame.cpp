#include "platform/window_frame.h"

#include <gdk/gdkx.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

namespace vantelo {
namespace {

// A display the program knows no frame for (Broadway and the like): the
// client area is the whole outer size.
class BareWindowFrame final : public WindowFrame {
public:
    FrameExtents Await(GtkWindow*) override { return {}; }
    FrameExtents Current(GtkWindow*) override { return {}; }
};

}  // namespace

std::unique_ptr<WindowFrame> NewBareWindowFrame() { return std::make_unique<BareWindowFrame>(); }

std::unique_ptr<WindowFrame> NewWindowFrame(GtkWindow* window) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    if (GDK_IS_X11_DISPLAY(display)) return NewX11WindowFrame();
#ifdef GDK_WINDOWING_WAYLAND
    if (GDK_IS_WAYLAND_DISPLAY(display)) return NewWaylandWindowFrame();
#endif
    return NewBareWindowFrame();
}

}  // namespace vantelo
