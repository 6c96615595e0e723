// The frame on Wayland: the compositor draws none, so the toolkit draws the
// title bar itself, inside the window's surface. It is the program's own here,
// with the title and the close button only, so that its height is known
// before the window shows and the outer size, title bar included, can be the
// described one. A Wayland compositor places windows itself.
#include "platform/window_frame.h"

#ifdef GDK_WINDOWING_WAYLAND

namespace vantelo {
namespace {

class WaylandWindowFrame final : public WindowFrame {
public:
    void Prepare(GtkWindow* window) override {
        if (!gtk_window_get_decorated(window) || gtk_window_get_titlebar(window)) return;
        GtkWidget* bar = gtk_header_bar_new();
        gtk_header_bar_set_title(GTK_HEADER_BAR(bar), gtk_window_get_title(window));
        gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(bar), TRUE);
        gtk_header_bar_set_decoration_layout(GTK_HEADER_BAR(bar), "menu:close");
        gtk_widget_show(bar);
        gtk_window_set_titlebar(window, bar);
        titleBar_ = bar;
    }

    FrameExtents Await(GtkWindow* window) override { return Current(window); }

    FrameExtents Current(GtkWindow* window) override {
        if (!titleBar_ || gtk_window_get_titlebar(window) != titleBar_ || !gtk_widget_get_visible(titleBar_))
            return FrameExtents{};
        int minimum = 0, natural = 0;
        gtk_widget_get_preferred_height(titleBar_, &minimum, &natural);
        return FrameExtents{0, 0, natural, 0};
    }

    bool CanPlace() const override { return false; }

private:
    GtkWidget* titleBar_ = nullptr;  // owned by the window
};

}  // namespace

std::unique_ptr<WindowFrame> NewWaylandWindowFrame() { return std::make_unique<WaylandWindowFrame>(); }

}  // namespace vantelo

#else

namespace vantelo {
std::unique_ptr<WindowFrame> NewWaylandWindowFrame() { return nullptr; }
}  // namespace vantelo

#endif
