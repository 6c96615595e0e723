#pragma once
// How a Button's caption or a Label's text is laid out in its label widget:
// aligned as the record says, read as Simplified Chinese, with lines close
// enough that two fit a 32-pixel button.
#include <gtk/gtk.h>

#include "app/window_description.h"

namespace vantelo {

// Line distance as a share of the font size: 15 pixels for the 12-pixel font.
inline constexpr double kLineSpacing = 1.25;

// Sets up `label` for the text of `record`: alignment, language, the Label's
// text colour, and the line spacing, kept to the label's font as that changes.
void LayOutControlText(GtkWidget* label, const ControlRecord& record);

}  // namespace vantelo
