#pragma once
// The built launcher started as its own process, as a desktop starts it, with
// the environment a test gives it; its standard error kept in a file.
#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantelo::test {

// Variables to set, or with no value to remove, on top of the test's own.
using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

class LaunchedProgram {
public:
    // With `sessionBus`, it runs on a D-Bus session bus of its own, as every
    // desktop session gives its programs (dbus-run-session, whose status is the
    // program's).
    explicit LaunchedProgram(const Environment& environment, bool sessionBus = false);
    ~LaunchedProgram();  // ends it if it still runs
    LaunchedProgram(const LaunchedProgram&) = delete;
    LaunchedProgram& operator=(const LaunchedProgram&) = delete;

    pid_t pid() const { return pid_; }
    bool Running();
    // Its exit status; -1000 when a signal ended it, -2000 when it did not end
    // in time (it is then killed).
    int WaitForExit(int seconds = 20);
    std::string Errors() const;

private:
    pid_t pid_ = 0;
    bool ended_ = false;
    int status_ = 0;  // once ended
    std::string errors_;
};

}  // namespace vantelo::test
