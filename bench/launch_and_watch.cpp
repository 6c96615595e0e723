// Starts a program and reports, on the same clock, when its own binary was
// executed and when its first top-level window was mapped, as seen in the X
// server's own events (the root window's SubstructureNotify), not by polling.
// The program is left running; its process id is printed for the caller to
// measure and end it.
//
// The clock starts at the exec of the program's own binary, whatever starts it:
// a wrapper (a shell script such as Debian's /usr/bin/chromium, or env) runs
// before the clock does, so every program is timed from the same point, the
// kernel's exec of its binary. The child is traced (ptrace, exec events only)
// until then, and let go at once; it does not run while the clock is read.
//
// usage: launch_and_watch [-e FILE] [-t SECONDS] [-x BINARY] COMMAND [ARGS...]
//   -e FILE: the program's standard error goes to FILE (appended), not to /dev/null
//   -t SECONDS: how long a window is waited for (60 by default); map_ms=-1 after that
//   -x BINARY: the binary whose exec starts the clock (by default COMMAND's own)
// prints: pid=N exec_ms=T map_ms=T   (T in milliseconds of the realtime clock;
//   exec_ms=-1 and map_ms=-1 when the binary was never executed)
#include <X11/Xlib.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ptrace.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
double NowMs() {
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

std::string ExeOf(pid_t pid) {
    char path[64], target[PATH_MAX];
    std::snprintf(path, sizeof path, "/proc/%d/exe", static_cast<int>(pid));
    const ssize_t n = readlink(path, target, sizeof target - 1);
    if (n <= 0) return {};
    return std::string(target, static_cast<std::size_t>(n));
}

void OnAlarm(int) {}

// Follows the child's execs until it executes `binary` (any exec when empty);
// then reads the clock and lets the child go. Returns -1 if the child ended or
// the deadline passed first (the child is then killed).
double ClockAtExecOf(pid_t pid, const std::string& binary, double waitMs) {
    struct sigaction alarm {};
    alarm.sa_handler = OnAlarm;  // no SA_RESTART: waitpid returns at the deadline
    sigaction(SIGALRM, &alarm, nullptr);
    ::alarm(static_cast<unsigned>(waitMs / 1000) + 1);
    int status = 0;
    // The child stops itself before its exec.
    if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return -1;
    ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL));
    int signal = 0;
    for (;;) {
        ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
        signal = 0;
        if (waitpid(pid, &status, 0) != pid) {
            if (errno == EINTR) kill(pid, SIGKILL);  // the deadline: nothing ran what was asked
            ::alarm(0);
            return -1;
        }
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            ::alarm(0);
            return -1;
        }
        if (!WIFSTOPPED(status)) continue;
        if ((status >> 8) == (SIGTRAP | (PTRACE_EVENT_EXEC << 8))) {
            if (binary.empty() || ExeOf(pid) == binary) {
                const double at = NowMs();
                ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
                ::alarm(0);
                return at;
            }
            continue;
        }
        signal = WSTOPSIG(status);  // a signal for the wrapper: delivered as it came
        if (signal == SIGTRAP) signal = 0;
    }
}
}  // namespace

int main(int argc, char** argv) {
    const char* errorFile = "/dev/null";
    std::string binary;
    double waitMs = 60000;
    int first = 1;
    for (; first + 1 < argc && argv[first][0] == '-'; first += 2) {
        if (std::strcmp(argv[first], "-e") == 0) errorFile = argv[first + 1];
        else if (std::strcmp(argv[first], "-t") == 0) waitMs = std::atof(argv[first + 1]) * 1000;
        else if (std::strcmp(argv[first], "-x") == 0) {
            char resolved[PATH_MAX];
            if (!realpath(argv[first + 1], resolved)) return 2;
            binary = resolved;
        } else return 2;
    }
    if (argc <= first) return 2;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 3;
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);
    fcntl(ConnectionNumber(d), F_SETFD, FD_CLOEXEC);
    const pid_t pid = fork();
    if (pid == 0) {
        // The X connection is the parent's (close-on-exec); the child leaves it alone.
        // Its output (and that of whatever it starts) must not hold ours open.
        if (!freopen("/dev/null", "w", stdout) || !freopen(errorFile, "a", stderr)) _exit(126);
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(125);
        raise(SIGSTOP);
        execvp(argv[first], argv + first);
        _exit(127);
    }
    const double exec_ms = ClockAtExecOf(pid, binary, waitMs);
    double map_ms = -1;
    const double deadline = exec_ms + waitMs;
    while (exec_ms >= 0 && map_ms < 0 && NowMs() < deadline) {
        if (!XPending(d)) {  // wait for the server's next event, however long it takes to come
            pollfd x{ConnectionNumber(d), POLLIN, 0};
            poll(&x, 1, 1000);
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        if (e.type != MapNotify) continue;
        XWindowAttributes a;
        // A real window (a frame the window manager made for it, or the window
        // itself), not a small helper.
        if (XGetWindowAttributes(d, e.xmap.window, &a) && a.width >= 200 && a.height >= 200 && !a.override_redirect)
            map_ms = NowMs();
    }
    std::printf("pid=%d exec_ms=%.3f map_ms=%.3f\n", pid, exec_ms, map_ms);
    return map_ms < 0 ? 1 : 0;
}
