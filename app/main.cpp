#include "app/shell.h"
#include "app/startup_trace.h"

// The program reads no command line: whatever is given is ignored.
int main() {
    VANTELO_TRACE("main");
    return vantelo::RunProgram();
}
