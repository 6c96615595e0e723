#pragma once
// Whether this machine has a font for the window's Chinese texts. Without one,
// the font of the launcher's buttons draws each Chinese character as a box of
// its own width, so every caption would be measured cut off and drawn as
// boxes: the check cannot be made, and the staff are told which package gives
// a font.
#include <array>
#include <string>

namespace vantelo {

// True when the font the launcher's buttons are drawn with, read as
// Simplified Chinese, or a font it falls back on, draws every Chinese
// character of the five captions (their code page 936 bytes) and of the
// window's own texts. Otherwise false, with `why` naming what is not drawn
// and the Debian package to install. The toolkit must have started.
bool ChineseTextDrawn(const std::array<std::string, 5>& captions, std::string* why);

}  // namespace vantelo
