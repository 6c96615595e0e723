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

// No GLib warning or critical in a launched program's standard error
// (`errors`), apart from lines naming `allowed` (the session's, not the
// program's) and three of the engine's page process that say nothing of the
// program:
// - the page process losing its bus connections ("The connection is closed")
//   as the program ends before that process has finished starting: the tests
//   end the program as soon as its window shows;
// - in the same moment, now and then on a busy machine, the page process
//   taking a reference on what is no object ("g_object_ref: assertion
//   'G_IS_OBJECT (object)' failed"), inside its sandbox, where none of the
//   program's code runs (seen on WebKitGTK 2.50.6 about once in a hundred
//   closes a second after the start, with both cores loaded; the same before
//   and after the program's own shutdown was reordered);
// - the sandboxed page process finding no accessibility bus ("Can't connect
//   to a11y bus"): the engine gives every page process in its sandbox the
//   address of a proxy for the desktop's accessibility bus, and runs that
//   proxy only where the desktop has such a bus, which the test desktops do
//   not (WebKitGTK 2.50.6).
void ExpectNoToolkitWarnings(const std::string& errors, const char* allowed = nullptr);

}  // namespace vantelo::test
