#pragma once
// What the window's two labels say, tied to the buttons they say it of, so
// that a screen reader reads them with the buttons: "26号更新：" labels the five
// link buttons, and the nightly note describes them.
#include "app/main_window_controls.h"

namespace vantelo {

void TieLabelsToTheLinkButtons(const MainWindowControls& controls);

}  // namespace vantelo
