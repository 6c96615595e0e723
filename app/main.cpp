#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "app/main_window_description.h"
#include "base/startup_trace.h"
#include "remote/content_fetch.h"
#include "window/shell.h"

// The program reads no command line: whatever is given is ignored.
int main() {
    VANTELO_TRACE("main");
    const int status = vantelo::RunProgram(vantelo::MainWindowDescription());
    // A fetch that a silent server still holds is not waited for: its thread
    // would meet the libraries' own clean-up at exit.
    if (!vantelo::EndFetchThreads(std::chrono::seconds(1))) {
        std::fflush(nullptr);
        _exit(status);
    }
    return status;
}
