#include "checker/own_display.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace vantelo {
namespace {

pid_t server = 0;
pid_t bus = 0;

// Starts a server that tells, once it takes clients, one line (its display's
// number, its address) on the descriptor whose number `start` is given, and
// whose own output goes nowhere. The line, with the server's pid (known from
// the start, so that a stop meanwhile ends it); an empty line where it did
// not start.
//
// The server is in a process group of its own, so that a signal to the
// checker's group (Ctrl+C, a hang-up) reaches the checker, which ends the
// server after the window that uses it; and it is sent SIGTERM when the
// checker dies, however it dies, so that it ends cleanly (its lock and
// socket removed) rather than outlive the run.
std::string StartTelling(const std::function<void(const std::string& fd)>& start, pid_t* pid) {
    int pipe[2];
    if (pipe2(pipe, O_CLOEXEC) != 0) return "";
    const pid_t checker = getpid();
    const pid_t child = fork();
    if (child < 0) {
        close(pipe[0]);
        close(pipe[1]);
        return "";
    }
    if (child == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != checker) _exit(127);  // the checker died before the line above
        fcntl(pipe[1], F_SETFD, 0);            // the one descriptor the server keeps
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        start(std::to_string(pipe[1]));
        _exit(127);
    }
    close(pipe[1]);
    *pid = child;
    std::string line;
    char c;
    while (read(pipe[0], &c, 1) == 1 && c != '\n') line += c;
    close(pipe[0]);
    if (line.empty()) {
        waitpid(child, nullptr, 0);
        *pid = 0;
    }
    return line;
}

void End(pid_t* pid) {
    if (*pid <= 0) return;
    kill(*pid, SIGTERM);
    waitpid(*pid, nullptr, 0);
    *pid = 0;
}

// Where the user has no session bus, one of the run's own beside the private
// display, ended with it: the engine asks for one, and would otherwise start
// one through X (dbus-launch) that outlives the run and leaves its address in
// the user's home. Without dbus-daemon, none.
void StartOwnBus() {
    const char* given = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (given && *given) return;
    const std::string address = StartTelling(
        [](const std::string& fd) {
            execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile",
                   ("--print-address=" + fd).c_str(), static_cast<char*>(nullptr));
        },
        &bus);
    if (!address.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
}

}  // namespace

bool DisplayGiven() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

bool StartOwnDisplay(std::string* why) {
    const std::string number = StartTelling(
        [](const std::string& fd) {
            // The size of a common desktop: the window is centred on it as on a user's.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
        },
        &server);
    if (number.empty()) {
        *why = "Xvfb could not be started (is the xvfb package installed?)";
        return false;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    // Nobody reads the accessibility of a private display.
    setenv("NO_AT_BRIDGE", "1", 1);
    StartOwnBus();
    return true;
}

bool OfOwnDisplay(pid_t pid) { return pid > 0 && (pid == server || pid == bus); }

void EndOwnDisplay() {
    End(&bus);
    End(&server);
}

}  // namespace vantelo
