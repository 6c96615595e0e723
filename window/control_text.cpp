#include "window/control_text.h"

#include "window/control_font.h"

namespace vantelo {
namespace {

float XAlignOf(HAlign a) { return a == HAlign::Left ? 0.0f : a == HAlign::Right ? 1.0f : 0.5f; }
float YAlignOf(VAlign a) { return a == VAlign::Top ? 0.0f : a == VAlign::Bottom ? 1.0f : 0.5f; }
GtkJustification JustificationOf(HAlign a) {
    return a == HAlign::Left ? GTK_JUSTIFY_LEFT : a == HAlign::Right ? GTK_JUSTIFY_RIGHT : GTK_JUSTIFY_CENTER;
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
        // Red in the low byte, then green, then blue; Pango takes 16 bits a channel.
        const unsigned c = record.textColor;
        pango_attr_list_insert(attributes, pango_attr_foreground_new(static_cast<guint16>((c & 0xff) * 0x101),
                                                                     static_cast<guint16>(((c >> 8) & 0xff) * 0x101),
                                                                     static_cast<guint16>(((c >> 16) & 0xff) * 0x101)));
    }
    pango_attr_list_insert(attributes, pango_attr_line_height_new_absolute(ControlLineHeight()));
    gtk_label_set_attributes(GTK_LABEL(label), attributes);
    pango_attr_list_unref(attributes);
}

}  // namespace vantelo
