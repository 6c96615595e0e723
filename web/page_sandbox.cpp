#include "web/page_sandbox.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace vantelo {

bool PageSandboxPossible() {
    if (getuid() == 0) return true;
    // What bubblewrap does first, tried in a child of our own: a new user
    // namespace, then the map of the user onto itself inside it.
    char map[64];
    const int length = std::snprintf(map, sizeof map, "%u %u 1\n", getuid(), getuid());
    const pid_t child = fork();
    if (child < 0) return true;  // no way to tell: let bubblewrap try
    if (child == 0) {
        if (unshare(CLONE_NEWUSER) != 0) _exit(1);
        const int fd = open("/proc/self/uid_map", O_WRONLY | O_CLOEXEC);
        _exit(fd >= 0 && write(fd, map, static_cast<size_t>(length)) == length ? 0 : 1);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace vantelo
