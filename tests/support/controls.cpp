#include "tests/support/controls.h"

#include <cstdio>
#include <cstdlib>

#include "app/main_window_controls.h"

namespace vantelo::test {
namespace {

Control& Present(Control* control, const char* name) {
    if (!control) {
        std::fprintf(stderr, "the loaded window has no control named %s\n", name);
        std::abort();
    }
    return *control;
}

}  // namespace

Control& BrowserBox() { return Present(LoadedControls().browserBox, kBrowserBoxName); }

Control& LinkButton(int n) { return Present(LoadedControls().linkButtons.at(n - 1), kLinkButtonNames.at(n - 1)); }

Control& MoreResourcesButton() { return Present(LoadedControls().moreResourcesButton, kMoreResourcesButtonName); }

Control& EditionButton() { return Present(LoadedControls().editionButton, kEditionButtonName); }

}  // namespace vantelo::test
