#include "web/page_sandbox.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace vantelo {
namespace {

// Where the engine starts bubblewrap from.
constexpr const char* kBubblewrap = "/usr/bin/bwrap";

// The namespaces bubblewrap gives a page process, besides the user namespace
// it makes for a user other than root: its own mounts, process ids, host name,
// network and (on Wayland) IPC. A kernel may allow some and not others (a
// sysctl such as user.max_net_namespaces=0), so all are asked for at once.
constexpr int kPageNamespaces = CLONE_NEWNS | CLONE_NEWPID | CLONE_NEWUTS | CLONE_NEWNET | CLONE_NEWIPC;

}  // namespace

bool PageSandboxPossible() {
    if (access(kBubblewrap, X_OK) != 0) return false;
    // What bubblewrap does first, tried in a child of our own: the namespaces,
    // then (as a user other than root) the map of the user onto itself.
    const bool root = getuid() == 0;
    char map[64];
    const int length = std::snprintf(map, sizeof map, "%u %u 1\n", getuid(), getuid());
    const pid_t child = fork();
    if (child < 0) return true;  // no way to tell: let bubblewrap try
    if (child == 0) {
        if (unshare(kPageNamespaces | (root ? 0 : CLONE_NEWUSER)) != 0) _exit(1);
        if (root) _exit(0);
        const int fd = open("/proc/self/uid_map", O_WRONLY | O_CLOEXEC);
        _exit(fd >= 0 && write(fd, map, static_cast<size_t>(length)) == length ? 0 : 1);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace vantelo
