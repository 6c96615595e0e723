#include "checker/own_display.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace vantelo {
namespace {

pid_t server = 0;

}  // namespace

bool DisplayGiven() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

bool StartOwnDisplay(std::string* why) {
    int pipe[2];
    if (pipe2(pipe, O_CLOEXEC) != 0) {
        *why = "no pipe for the display's number";
        return false;
    }
    const std::string fd = std::to_string(pipe[1]);
    const pid_t child = fork();
    if (child < 0) {
        *why = "could not start Xvfb";
        return false;
    }
    if (child == 0) {
        fcntl(pipe[1], F_SETFD, 0);  // the one descriptor the server keeps
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        // The size of a common desktop: the window is centred on it as on a user's.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipe[1]);
    std::string number;
    char c;
    while (read(pipe[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipe[0]);
    if (number.empty()) {
        waitpid(child, nullptr, 0);
        *why = "Xvfb could not be started (is the xvfb package installed?)";
        return false;
    }
    server = child;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    return true;
}

void EndOwnDisplay() {
    if (server <= 0) return;
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    server = 0;
}

}  // namespace vantelo
