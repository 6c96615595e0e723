// The staff's checker stopped mid-run, as a terminal, a script or the system
// stops it: SIGINT, SIGTERM, SIGHUP or SIGKILL, to the checker alone or to its
// process group, while it fetches the files or while it draws its preview.
// Nothing of the run is left: no process in the test's network namespace
// but the test (its X server, its bus, the engine's processes, the sandbox),
// and nothing in the test's own /tmp.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/process_list.h"
#include "tests/checker/scripted_content.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"

namespace fs = std::filesystem;

namespace vantelo::test {
namespace {

enum class Phase { Fetching, Previewing };
enum class Whom { Checker, Group };

using StopCase = std::tuple<int, Phase, Whom>;

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << "SIG" << sigabbrev_np(std::get<0>(c))
        << (std::get<1>(c) == Phase::Fetching ? " while fetching" : " while previewing")
        << (std::get<2>(c) == Whom::Checker ? ", to the checker" : ", to its group");
}

std::string NetworkOf(pid_t pid) {
    std::error_code error;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/ns/net", error).string();
}

// What is in /tmp: the test's own /tmp, which holds its home, the X servers'
// socket folder and, where the sources lie under /tmp, their folder.
std::set<fs::path> InTmp() {
    std::set<fs::path> entries;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/tmp", error)) entries.insert(entry.path());
    return entries;
}

// What the run left: the processes in this namespace other than the test,
// and what is in /tmp that was not there before the run.
std::vector<std::string> Left(const std::set<fs::path>& before) {
    std::vector<std::string> left;
    const std::string ours = NetworkOf(getpid());
    for (const ProcessEntry& p : ListProcesses())
        if (p.pid != getpid() && p.state != 'Z' && NetworkOf(p.pid) == ours)
            left.push_back("process " + std::to_string(p.pid) + " " + p.name);
    for (const fs::path& entry : InTmp())
        if (!before.contains(entry)) left.push_back(entry.string());
    return left;
}

class Stopped : public ::testing::TestWithParam<StopCase> {};

TEST_P(Stopped, LeavesNothingOfTheRun) {
    const auto [signal, phase, whom] = GetParam();
    // The request the run is stopped at, held until the checker lets it go.
    const std::string held = phase == Phase::Fetching ? "/eyy/3.txt" : "/";  // the preview's home page
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    ScriptedContent content({}, {{held, [&](int fd, ScriptedContent& c) {
                                      {
                                          std::lock_guard lock(mutex);
                                          holding = true;
                                      }
                                      changed.notify_all();
                                      HoldUntilClosed(fd, c);
                                  }}});
    const fs::path home = std::getenv("HOME");
    std::vector<std::string> args{VANTELO_CHECK};
    if (phase == Phase::Previewing) args.insert(args.end(), {"--preview", (home / "preview.png").string()});
    args.push_back(content.Base());
    ChildOptions options;
    options.output = (home / "output").string();
    options.errors = (home / "errors").string();
    options.ownGroup = true;
    options.beforeStart = [] {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    };
    const std::set<fs::path> before = InTmp();
    const pid_t checker = StartChild(args, options);
    ASSERT_GT(checker, 0);
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return holding; }))
            << "the checker never asked for " << held << "\n"
            << ReadWholeFile(options.errors);
    }
    kill(whom == Whom::Group ? -checker : checker, signal);
    int status = 0;
    ASSERT_EQ(waitpid(checker, &status, 0), checker);
    if (signal == SIGKILL) {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    } else {
        EXPECT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        EXPECT_EQ(ReadWholeFile(options.errors),
                  std::string("vantelo-check: stopped by SIG") + sigabbrev_np(signal) + "\n");
        EXPECT_EQ(ReadWholeFile(options.output), "");
    }
    // What ends after the checker (its bus's helpers, the keeper of its
    // folder) ends at once; the bound only keeps a failure from hanging.
    std::vector<std::string> left = Left(before);
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         !left.empty() && std::chrono::steady_clock::now() < end; left = Left(before))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(left, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Signals, Stopped,
                         ::testing::Combine(::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGKILL),
                                            ::testing::Values(Phase::Fetching, Phase::Previewing),
                                            ::testing::Values(Whom::Checker, Whom::Group)),
                         [](const ::testing::TestParamInfo<StopCase>& info) {
                             return std::string(sigabbrev_np(std::get<0>(info.param))) +
                                    (std::get<1>(info.param) == Phase::Fetching ? "_Fetching" : "_Previewing") +
                                    (std::get<2>(info.param) == Whom::Checker ? "_ToTheChecker" : "_ToItsGroup");
                         });

}  // namespace
}  // namespace vantelo::test
