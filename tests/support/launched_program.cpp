#include "tests/support/launched_program.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace vantelo::test {

LaunchedProgram::LaunchedProgram(const Environment& environment, bool sessionBus) {
    static int count = 0;
    errors_ = "/tmp/vantelo-launched-" + std::to_string(getpid()) + "-" + std::to_string(++count) + ".err";
    pid_ = fork();
    if (pid_ == 0) {
        const int err = open(errors_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, 2);
        for (const auto& [name, value] : environment) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
        if (sessionBus)
            execlp("dbus-run-session", "dbus-run-session", "--", VANTELO_BINARY, static_cast<char*>(nullptr));
        else
            execl(VANTELO_BINARY, VANTELO_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
}

LaunchedProgram::~LaunchedProgram() {
    if (!ended_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    unlink(errors_.c_str());
}

bool LaunchedProgram::Running() {
    if (ended_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
    }
    return !ended_;
}

int LaunchedProgram::WaitForExit(int seconds) {
    for (int i = 0; i < seconds * 50 && Running(); ++i) usleep(20'000);
    if (Running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        ended_ = true;
        status_ = -2000;
    }
    return status_;
}

std::string LaunchedProgram::Errors() const {
    std::ifstream in(errors_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace vantelo::test
