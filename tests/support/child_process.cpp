#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace vantelo::test {
namespace {

void Redirect(const std::string& path, int fd) {
    if (path.empty()) return;
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0) return;
    dup2(file, fd);
    close(file);
}

}  // namespace

pid_t StartChild(const std::vector<std::string>& argv, const ChildOptions& options) {
    // Made before the fork: the test's other threads may hold the heap's lock
    // at that moment, and the child must not wait for it.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t test = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        if (options.ownGroup) setpgid(0, 0);
        if (options.endsWithTest) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != test) _exit(1);  // the test ended before the line above
        }
        Redirect(options.output, STDOUT_FILENO);
        Redirect(options.errors, STDERR_FILENO);
        if (options.beforeStart) options.beforeStart();
        execvp(args[0], args.data());
        _exit(127);
    }
    if (pid > 0 && options.ownGroup) setpgid(pid, pid);
    return pid;
}

}  // namespace vantelo::test
