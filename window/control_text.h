#pragma once
// How a Button's caption or a Label's text is laid out in its label widget:
// aligned as the record says, read as Simplified Chinese, with lines close
// enough that two fit a 32-pixel button.
#include <gtk/gtk.h>

#include "window/window_records.h"

namespace vantelo {

// Sets up `label` for the text of `record`: alignment, language, the Label's
// text colour, and the controls' line spacing.
void LayOutControlText(GtkWidget* label, const ControlRecord& record);

}  // namespace vantelo
