#pragma once
// The font of MainWindow's buttons and labels: the desktop's own GUI font
// family (gtk-font-name, the theme's) at the size the window's layout was drawn
// for, 12 pixels (9 points at 96 dpi), and the paddings that leave the texts
// the room the layout gave them.
#include <gtk/gtk.h>

namespace vantelo {

// The style classes that the controls carry and the font's rules select.
inline constexpr const char* kButtonStyleClass = "vantelo-button";
inline constexpr const char* kLabelStyleClass = "vantelo-label";

// The size the layout was drawn for, in pixels at a text scale of 1.
inline constexpr double kControlFontPixels = 12.0;

// Line distance as a share of the font size: 15 pixels for the 12-pixel font,
// so that two lines fit a 32-pixel button, where the CJK fonts' own line height
// (nearly 1.45 times their size) would leave room for one.
inline constexpr double kLineSpacing = 1.25;

// Installs one style provider for the screen's controls: their font size and
// paddings at `scale` times the drawn sizes. A second call replaces the first.
// Called before the controls are made, which lay their lines out for it.
void ApplyControlFont(double scale);

// The controls' line distance in Pango units, for the scale last applied (1
// before any).
int ControlLineHeight();

}  // namespace vantelo
