#include "app/main_window_description.h"
#include "base/startup_trace.h"
#include "window/shell.h"

// The program reads no command line: whatever is given is ignored.
int main() {
    VANTELO_TRACE("main");
    return vantelo::RunProgram(vantelo::MainWindowDescription());
}
