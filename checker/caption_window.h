#pragma once
// MainWindow as the launcher shows it, with the captions of a content set:
// the launcher's own description, shell and controls, so that a caption that
// is cut here is cut on the users' screens at the same font. Its buttons do
// nothing; the box shows the home page given, or is left out when there is none.
#include <array>
#include <optional>
#include <string>

#include "base/memory_blocks.h"

namespace vantelo {

// The pages of the check's window keep nothing of the user's launcher and
// leave nothing behind: the engine's data and cache go to a folder of the
// run's own, removed at the end of the run however it ends. Called before
// anything asks GLib for those folders, which it asks once: the fetches'
// proxy lookup loads GIO's modules, which do. Once a run.
void UseFolderOfTheRun();

// Starts the shell on the display there is, sets the desktop's text scale when
// one is given, loads the window with the five captions (the bytes the
// launcher reads, written through its own caption write), shows it and waits
// until it is drawn and the home page, if any, has loaded. False, with `why`,
// when no font here draws the Chinese texts (checked before the window is
// loaded), or the window could not be shown or lacks a control the check reads.
bool ShowCaptionWindow(const std::array<std::string, 5>& captions, const std::string& home,
                       std::optional<double> textScale, std::string* why);

// The first line of button `n`'s caption (1..5) that is cut off, as laid out.
struct CutLine {
    int line = 0;   // 1-based
    int lines = 0;  // in the caption as laid out, wrapped lines included
    std::string text;
    int width = 0, height = 0;  // the button's, in pixels
};
std::optional<CutLine> FirstCutLine(int n);

// The window's client area as drawn, to a PNG file. False when it could not be written.
bool SaveWindowImage(const std::string& path);

void CloseCaptionWindow();

}  // namespace vantelo
