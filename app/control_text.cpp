#include "app/control_text.h"

#include <pango/pangocairo.h>

#include <cmath>

namespace vantelo {
namespace {

float XAlignOf(HAlign a) { return a == HAlign::Left ? 0.0f : a == HAlign::Right ? 1.0f : 0.5f; }
float YAlignOf(VAlign a) { return a == VAlign::Top ? 0.0f : a == VAlign::Bottom ? 1.0f : 0.5f; }
GtkJustification JustificationOf(HAlign a) {
    return a == HAlign::Left ? GTK_JUSTIFY_LEFT : a == HAlign::Right ? GTK_JUSTIFY_RIGHT : GTK_JUSTIFY_CENTER;
}

// The label's font size in Pango units of pixels.
int FontPixelsOf(GtkWidget* label) {
    PangoContext* context = gtk_widget_get_pango_context(label);
    const PangoFontDescription* font = pango_context_get_font_description(context);
    if (!font) return 0;
    const int size = pango_font_description_get_size(font);
    if (pango_font_description_get_size_is_absolute(font)) return size;
    double dpi = pango_cairo_context_get_resolution(context);
    if (dpi <= 0) dpi = 96.0;
    return static_cast<int>(std::lround(size * dpi / 72.0));
}

// The line distance follows the font: a font's own line height (the CJK fonts'
// is nearly 1.45 times their size) would leave room for one line only.
void OnStyleUpdated(GtkWidget* label, gpointer) {
    const int pixels = FontPixelsOf(label);
    if (pixels <= 0) return;
    const int lineHeight = static_cast<int>(std::lround(pixels * kLineSpacing));
    PangoAttrList* current = gtk_label_get_attributes(GTK_LABEL(label));
    PangoAttrList* attributes = current ? pango_attr_list_copy(current) : pango_attr_list_new();
    pango_attr_list_change(attributes, pango_attr_line_height_new_absolute(lineHeight));
    if (!current || !pango_attr_list_equal(current, attributes)) gtk_label_set_attributes(GTK_LABEL(label), attributes);
    pango_attr_list_unref(attributes);
}

}  // namespace

void LayOutControlText(GtkWidget* label, const ControlRecord& record) {
    gtk_label_set_xalign(GTK_LABEL(label), XAlignOf(record.hAlign));
    gtk_label_set_yalign(GTK_LABEL(label), YAlignOf(record.vAlign));
    gtk_label_set_justify(GTK_LABEL(label), JustificationOf(record.hAlign));

    PangoAttrList* attributes = pango_attr_list_new();
    // The texts are code page 936's, Simplified Chinese: the desktop's fonts
    // give them their Chinese forms whatever the user's own language.
    pango_attr_list_insert(attributes, pango_attr_language_new(pango_language_from_string("zh-cn")));
    if (record.kind == ControlKind::Label) {
        // TextColor is 0x00BBGGRR; Pango takes 16 bits a channel.
        const unsigned c = record.textColor;
        pango_attr_list_insert(attributes, pango_attr_foreground_new(static_cast<guint16>((c & 0xff) * 0x101),
                                                                     static_cast<guint16>(((c >> 8) & 0xff) * 0x101),
                                                                     static_cast<guint16>(((c >> 16) & 0xff) * 0x101)));
    }
    gtk_label_set_attributes(GTK_LABEL(label), attributes);
    pango_attr_list_unref(attributes);
    g_signal_connect(label, "style-updated", G_CALLBACK(OnStyleUpdated), nullptr);
    OnStyleUpdated(label, nullptr);
}

}  // namespace vantelo
