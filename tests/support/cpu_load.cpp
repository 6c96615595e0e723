#include "tests/support/cpu_load.h"
#include "tests/support/child_process.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace vantelo::test {

CpuLoad::CpuLoad() {
    // The load and its workers, stopped together. The time-out only bounds a
    // load that outlived everything else.
    ChildOptions options;
    options.ownGroup = true;
    pid_ = StartChild({"stress-ng", "--cpu", "2", "--timeout", "1800s"}, options);
}

CpuLoad::~CpuLoad() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    kill(-pid_, SIGKILL);  // a worker left behind
}

}  // namespace vantelo::test
