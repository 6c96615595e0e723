#include "tests/support/launched_program.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "tests/support/child_process.h"
#include "tests/support/files.h"

namespace vantelo::test {

LaunchedProgram::LaunchedProgram(const Environment& environment, bool sessionBus) {
    static int count = 0;
    errors_ = "/tmp/vantelo-launched-" + std::to_string(getpid()) + "-" + std::to_string(++count) + ".err";
    ChildOptions options;
    options.output = "";
    options.errors = errors_;
    options.endsWithTest = false;
    options.beforeStart = [&environment] {
        for (const auto& [name, value] : environment) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    };
    pid_ = StartChild(sessionBus ? std::vector<std::string>{"dbus-run-session", "--", VANTELO_BINARY}
                                 : std::vector<std::string>{VANTELO_BINARY},
                      options);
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

std::string LaunchedProgram::Errors() const { return ReadWholeFile(errors_); }

void ExpectNoToolkitWarnings(const std::string& errors, const char* allowed) {
    std::istringstream lines(errors);
    for (std::string line; std::getline(lines, line);) {
        if (allowed && line.find(allowed) != std::string::npos) continue;
        if (line.find("(WebKitWebProcess:") != std::string::npos &&
            (line.find("The connection is closed") != std::string::npos ||
             line.find("g_object_ref: assertion 'G_IS_OBJECT (object)' failed") != std::string::npos ||
             line.find("Can't connect to a11y bus") != std::string::npos))
            continue;
        EXPECT_EQ(line.find("CRITICAL"), std::string::npos) << line;
        EXPECT_EQ(line.find("WARNING"), std::string::npos) << line;
    }
}

}  // namespace vantelo::test
