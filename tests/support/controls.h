#pragma once
// MainWindow's controls by role (app/main_window_controls.h), as the tests
// reach them: a role the loaded window lacks ends the test process with a
// message, where a null control would crash it without one.
#include "window/controls.h"

namespace vantelo::test {

Control& BrowserBox();
Control& LinkButton(int n);  // 1 to 5
Control& MoreResourcesButton();
Control& EditionButton();

}  // namespace vantelo::test
