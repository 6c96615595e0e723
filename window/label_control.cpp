// The Label kind: one line of text, opaque in the window's own colour, taking
// neither the focus nor a click.
#include <gtk/gtk.h>

#include "window/control_font.h"
#include "window/control_text.h"
#include "window/controls.h"
#include "window/fixed_size_label.h"

namespace vantelo {

bool BuildLabel(Control& control) {
    const ControlRecord& r = *control.record;
    GtkWidget* label = NewFixedSizeLabel();
    gtk_label_set_text(GTK_LABEL(label), r.text);
    gtk_label_set_single_line_mode(GTK_LABEL(label), !r.wordWrap);
    gtk_label_set_line_wrap(GTK_LABEL(label), r.wordWrap);
    LayOutControlText(label, r);  // alignment and text colour
    gtk_widget_set_can_focus(label, FALSE);
    // Font, padding and the window's own background: the controls' rules
    // (window/control_font.h).
    gtk_style_context_add_class(gtk_widget_get_style_context(label), kLabelStyleClass);
    control.widget = label;
    return true;
}

}  // namespace vantelo
