#include "tests/support/cpu_load.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/processes.h"

namespace vantelo::test {

CpuLoad::CpuLoad() {
    // The load and its workers, stopped together. The time-out only bounds a
    // load that outlived everything else.
    ChildOptions options;
    options.ownGroup = true;
    pid_ = StartChild({"stress-ng", "--cpu", "2", "--timeout", "1800s"}, options);
}

namespace {

// The processes of a process group that are running or ready to run.
int RunningInGroup(pid_t group) {
    int n = 0;
    for (const ProcessEntry& p : ListProcesses()) n += p.group == group && p.state == 'R';
    return n;
}

}  // namespace

bool CpuLoad::running() const {
    if (pid_ <= 0) return false;
    // The workers start a moment after their parent; each spins once started.
    for (int i = 0; i < 100; ++i) {
        if (RunningInGroup(pid_) >= 2) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

CpuLoad::~CpuLoad() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    kill(-pid_, SIGKILL);  // a worker left behind
}

}  // namespace vantelo::test
