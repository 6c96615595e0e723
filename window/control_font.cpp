#include "window/control_font.h"

#include <cmath>
#include <string>

#include "base/gobject_ref.h"

namespace vantelo {
namespace {

// CSS lengths in the C locale's notation whatever the user's locale.
std::string Pixels(double value) {
    char text[G_ASCII_DTOSTR_BUF_SIZE];
    return std::string(g_ascii_formatd(text, sizeof text, "%.2f", value)) + "px";
}

double appliedScale = 1.0;

}  // namespace

int ControlLineHeight() {
    return static_cast<int>(std::lround(kControlFontPixels * appliedScale * kLineSpacing * PANGO_SCALE));
}

void ApplyControlFont(double scale) {
    appliedScale = scale;
    static GObjectRef<GtkCssProvider> provider;
    GdkScreen* screen = gdk_screen_get_default();
    if (!screen) return;
    if (!provider) {
        provider = GObjectRef<GtkCssProvider>::Adopt(gtk_css_provider_new());
        gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider.get()),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    // Only the size is set: the family, weight and style stay the desktop's.
    // A button keeps its border and 2 pixels each side, so that six Chinese
    // characters stand on one line of an 80-pixel button; a label has none.
    const std::string size = Pixels(kControlFontPixels * scale);
    const std::string css = std::string("button.") + kButtonStyleClass + ", button." + kButtonStyleClass +
                            " label, label." + kLabelStyleClass + " { font-size: " + size + "; }\n" + "button." +
                            kButtonStyleClass + " { padding: 0 " + Pixels(2 * scale) + "; }\n" + "button." +
                            kButtonStyleClass + " label { padding: 0; }\n" + "label." + kLabelStyleClass +
                            " { padding: 0; background-color: @theme_bg_color; }\n";
    gtk_css_provider_load_from_data(provider.get(), css.c_str(), -1, nullptr);
}

}  // namespace vantelo
