#pragma once
// A program the test starts beside itself: an X server, a window manager, a
// content server, a load, the launcher. One way to start them all.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace vantelo::test {

struct ChildOptions {
    // Where the child's standard output and error go: a file's path, or ""
    // to keep the test's own.
    std::string output = "/dev/null";
    std::string errors = "/dev/null";
    // Killed when the test process ends, even one killed mid-run.
    bool endsWithTest = true;
    // A process group of its own, so that what it starts ends with it.
    bool ownGroup = false;
    // Runs in the child just before the program replaces it: the environment,
    // descriptors to close.
    std::function<void()> beforeStart;
};

// Starts `argv` (looked up on PATH); its process id, or -1.
pid_t StartChild(const std::vector<std::string>& argv, const ChildOptions& options = {});

}  // namespace vantelo::test
