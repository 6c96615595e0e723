// Long use: ten thousand fetches and a thousand navigations in one process,
// measured by what they leave on the heap (and the measurement shown to catch
// a small leak put in by hand), a thousand inputs made while fetches run and
// queued behind them, and a body too large for the memory the process may
// have.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/button_actions.h"
#include "app/main_window_description.h"
#include "app/startup_captions.h"
#include "remote/http_read_file.h"
#include "tests/support/content_server.h"
#include "tests/support/controls.h"
#include "tests/support/cpu_load.h"
#include "tests/support/desktop.h"
#include "tests/support/fatal_end.h"
#include "tests/support/input_taken.h"
#include "tests/support/page.h"
#include "tests/support/recording_window.h"
#include "tests/support/scripted_server.h"
#include "tests/support/x_windows.h"
#include "window/controls.h"
#include "window/main_window.h"
#include "window/shell.h"

namespace vantelo::test {
namespace {

// What the program holds on the heap: blocks in use, not the pages the
// process happens to have resident (which the engine's processes and the
// allocator's own caches make wander by megabytes). Every thread takes its
// blocks from the one arena (MallocFromOneArena), so the fetch threads' count.
std::size_t HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

void MallocFromOneArena() { mallopt(M_ARENA_MAX, 1); }

// What each unit of work leaves on the heap, sampled every `every` units after
// a warm-up: from the lowest sample of the first quarter to the lowest of the
// last. What is only passing through (a queue of events on a busy machine, a
// cache refilled) lifts single samples; a leak lifts them all, the lowest too.
struct Growth {
    double bytesPerUnit = 0;
    std::size_t samples = 0;
    double firstMiB = 0, lastMiB = 0;
};

Growth MeasureGrowth(int warmUp, int units, int every, const std::function<void(int)>& work) {
    for (int i = 0; i < warmUp; ++i) work(i);
    PumpFor(std::chrono::milliseconds(200));
    std::vector<double> heap;
    for (int i = 0; i <= units; ++i) {
        if (i % every == 0) {
            PumpFor(std::chrono::milliseconds(5));  // what waits on the loop is let go first
            heap.push_back(static_cast<double>(HeapInUse()));
        }
        if (i < units) work(warmUp + i);
    }
    const std::size_t quarter = std::max<std::size_t>(1, heap.size() / 4);
    const double first = *std::min_element(heap.begin(), heap.begin() + quarter);
    const double last = *std::min_element(heap.end() - quarter, heap.end());
    // The quarters' middles lie three quarters of the run apart.
    const double apart = static_cast<double>(heap.size() - quarter) * every;
    return Growth{(last - first) / apart, heap.size(), first / 1048576.0, last / 1048576.0};
}

// A leak of 200 bytes a fetch crosses it; the heap's wandering does not.
constexpr double kMostBytesPerFetch = 64;
// A navigation leaves the engine's own bookkeeping (its history keeps the
// last hundred pages); beyond that, nothing that grows with use.
constexpr double kMostBytesPerNavigation = 256;

class EnduranceOnTheHeap : public ::testing::Test {
protected:
    ContentServer server;
    void SetUp() override {
        MallocFromOneArena();
        for (int n = 1; n <= 5; ++n) {
            server.Put("/eyy/" + std::to_string(n) + ".txt", "caption \xB5\xE7\xD3\xB0 " + std::to_string(n));
            server.Put("/eyy/" + std::to_string(n) + "wangzhi.txt", "");
        }
        server.Put("/wangzhi.txt", "not a web address");
        server.Put("/index.html", "<html><head><title>Home</title></head></html>");
        server.Start();
        LoadLauncher();
    }
    // The start-up's five fetches and the more-resources button's one, in
    // turn; `leak` bytes left behind on purpose after each fetch.
    Growth MeasureFetches(int fetches, std::size_t leak) {
        std::vector<char*> leaked;
        leaked.reserve(static_cast<std::size_t>(fetches) * 2);
        auto work = [&](int i) {
            const int made = i % 2 == 0 ? 5 : 1;
            if (made == 5) OnMainWindowCreated();
            else ClickButton(MoreResourcesButton());
            for (int k = 0; leak && k < made; ++k) leaked.push_back(new char[leak]);
        };
        // Two units are six fetches.
        Growth g = MeasureGrowth(300, fetches / 3, 50, work);
        g.bytesPerUnit /= 3;
        for (char* block : leaked) delete[] block;
        return g;
    }
};

void Report(const char* what, const Growth& g, double line) {
    std::printf(
        "| %s | samples | heap, first quarter's lowest | last quarter's lowest | per unit | line |\n| | %zu | %.2f MiB | %.2f MiB | %.1f B | %.0f B |\n",
        what, g.samples, g.firstMiB, g.lastMiB, g.bytesPerUnit, line);
}

TEST_F(EnduranceOnTheHeap, TenThousandFetchesLeaveNothingOnTheHeap) {
    const Growth g = MeasureFetches(10000, 0);
    Report("fetches", g, kMostBytesPerFetch);
#if !defined(__SANITIZE_ADDRESS__)  // its quarantine keeps freed memory on purpose; it checks for leaks instead
    EXPECT_LT(g.bytesPerUnit, kMostBytesPerFetch);
#endif
    EXPECT_EQ(LinkButton(3).caption, "caption 电影 3");
}

TEST_F(EnduranceOnTheHeap, ALeakOf200BytesAFetchCrossesTheLine) {
    // The measurement itself, shown to see a leak it is meant to catch.
    const Growth g = MeasureFetches(6000, 200);
    Report("fetches, 200 bytes leaked by hand each", g, kMostBytesPerFetch);
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_GT(g.bytesPerUnit, kMostBytesPerFetch);
    EXPECT_NEAR(g.bytesPerUnit, 200, 60);
#endif
}

TEST_F(EnduranceOnTheHeap, AThousandNavigationsLeaveOnlyTheEnginesBookkeeping) {
    // A link button's click: its fetch, then the box's navigation; measured
    // apart from the fetches, since the engine keeps a little of each page.
    for (int n = 1; n <= 5; ++n) {
        server.Put("/eyy/" + std::to_string(n) + "wangzhi.txt", "http://127.0.0.1/p" + std::to_string(n) + ".html");
        server.Put("/p" + std::to_string(n) + ".html", HtmlPage("page " + std::to_string(n)));
    }
    // Each page loaded to its end before the next click; the warm-up fills the
    // engine's history to its hundred pages.
    const Growth g = MeasureGrowth(150, 1000, 25, [](int i) {
        const std::string n = std::to_string(1 + i % 5);
        ClickButton(LinkButton(1 + i % 5));
        WaitForTitle(BoxView(), "page " + n);
    });
    Report("navigations", g, kMostBytesPerNavigation);
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(g.bytesPerUnit, kMostBytesPerNavigation);
#endif
}

// The content server of the input tests. It records which link button each
// address file was asked for, in the order asked, and answers each only once
// the user is ahead of it. The user's inputs are clicks and keys in turn, a
// click first, `inputs` in all: the j-th address file is answered once the
// program has taken the presses of the user's first j + `ahead` inputs (or of
// all of them), so that those inputs are made while the fetch runs, and it is
// not over until they have arrived.
class ClicksServed {
public:
    ClicksServed(const InputTaken& taken, int inputs, int ahead)
        : taken_(taken),
          inputs_(inputs),
          ahead_(ahead),
          server_(
              [this](int fd, const std::string& request) {
                  const auto at = request.find("wangzhi.txt");
                  if (at != std::string::npos) Hold(request[at - 1] - '0');
                  ScriptedServer::Send(fd, Reply("200 OK", "", ""));
              },
              80) {}

    // From the user's thread: waits until `count` address files were asked for
    // (a minute at most); whether they were.
    bool WaitUntilAsked(std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        return asked_.wait_for(lock, std::chrono::minutes(1), [&] { return served_.size() >= count; });
    }

    // Runs the loop until `count` were asked (two minutes at most), and a
    // little longer for any beyond them; then what was asked.
    std::vector<int> WaitFor(std::size_t count) {
        PumpUntil(
            [&] {
                std::lock_guard<std::mutex> lock(mutex_);
                return served_.size() >= count;
            },
            std::chrono::seconds(120));
        PumpFor(std::chrono::milliseconds(500));
        std::lock_guard<std::mutex> lock(mutex_);
        return served_;
    }

    // The fetches (counted from 1) that were answered without the user ahead
    // of them: the program took too few presses while they ran.
    std::vector<int> AnsweredEarly() {
        std::lock_guard<std::mutex> lock(mutex_);
        return early_;
    }

private:
    void Hold(int button) {
        int fetch;
        bool waitFor;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            served_.push_back(button);
            fetch = static_cast<int>(served_.size());
            waitFor = early_.empty();  // once one was not, the rest are not waited for either
        }
        asked_.notify_all();
        // Longer than any hand takes for `ahead` inputs; shorter than the
        // fetch's own stall time, so that the fetch still ends by this answer.
        const auto limit = std::chrono::seconds(25);
        const int made = std::min(inputs_, fetch + ahead_);
        if (waitFor && !taken_.WaitFor((made + 1) / 2, made / 2, limit)) {
            std::lock_guard<std::mutex> lock(mutex_);
            early_.push_back(fetch);
        }
    }

    const InputTaken& taken_;
    const int inputs_, ahead_;
    std::mutex mutex_;
    std::condition_variable asked_;
    std::vector<int> served_;
    std::vector<int> early_;
    ScriptedServer server_;  // last: its thread ends before what it writes to
};

struct InputRun {
    const char* name;
    bool loaded;  // both cores kept busy meanwhile
    int ahead;    // how many inputs the user makes during each fetch, at the least
};

void PrintTo(const InputRun& run, std::ostream* os) { *os << run.name; }

class AThousandInputs : public ::testing::TestWithParam<InputRun> {};

// 500 clicks on the five link buttons in turn, each followed by Space on the
// button it focused: 1000 inputs, each to run its handler once, and each made
// by another thread while this one runs the loop. The first click's fetch
// runs until the user has made the next `ahead` inputs, and so does every
// fetch after it: every input but the first arrives while a fetch runs. The
// fetch does not hold the main loop, so the program takes that input from
// the display at once; it must still wait for the fetch, then reach its own
// button, once, in order.
TEST_P(AThousandInputs, AllArriveDuringFetchesAndAreHandledOnceEachInOrder) {
    constexpr int kPairs = 500, kInputs = 2 * kPairs;
    std::optional<CpuLoad> load;
    if (GetParam().loaded) {
        load.emplace();
        ASSERT_TRUE(load->running());
    }
    StartDesktopAndShell();
    const InputTaken taken;
    ClicksServed server(taken, kInputs, GetParam().ahead);
    LoadWindow(MainWindowDescription());
    WaitUntilSettled(CurrentWindow()->window());
    std::vector<GdkPoint> centres;
    for (int n = 1; n <= 5; ++n) centres.push_back(CentreOf(LinkButton(n).widget));
    std::vector<int> expected;
    for (int i = 0; i < kPairs; ++i) expected.insert(expected.end(), {1 + i % 5, 1 + i % 5});
    // The hand makes an input every 10 ms, a key held 10 ms.
    bool firstFetched = false;
    std::thread user([&] {
        Hand hand;
        for (int i = 0; i < kPairs; ++i) {
            hand.Click(centres[i % 5]);
            // Once the first click's handler waits for its fetch, everything after it queues.
            if (i == 0 && !(firstFetched = server.WaitUntilAsked(1))) return;
            usleep(10'000);
            hand.Key(GDK_KEY_space, 10);
            usleep(10'000);
        }
    });
    const std::vector<int> served = server.WaitFor(expected.size());
    user.join();
    ASSERT_TRUE(firstFetched) << "the first click asked for no address file";
    EXPECT_EQ(taken.buttons(), kPairs);
    EXPECT_EQ(taken.keys(), kPairs);
    EXPECT_EQ(taken.duringFetch(), kInputs - 1) << "inputs the program took while no fetch ran";
    EXPECT_EQ(server.AnsweredEarly(), std::vector<int>{})
        << "fetches that ended before the program had taken the inputs made meanwhile";
    EXPECT_EQ(served, expected);
    std::printf("| inputs | made during fetches | handled | in order |\n| %zu | %d | %zu | %s |\n", expected.size(),
                taken.duringFetch(), served.size(), served == expected ? "yes" : "no");
}

const InputRun kInputRuns[] = {
    // Both cores busy, as when a user's clicks queue up on a loaded machine:
    // the window manager, which takes every press first, then hands presses
    // on late, after keys made later, and the display server stamps inputs it
    // takes late with one and the same millisecond. A hundred inputs wait
    // behind each fetch.
    {"QueuedDeepOnALoadedMachine", true, 100},
    // Each fetch over as soon as the inputs made after it allow: the fewest
    // waiting behind it.
    {"EachMadeWhileTheFetchBeforeItRuns", false, 2},
};

INSTANTIATE_TEST_SUITE_P(Endurance, AThousandInputs, ::testing::ValuesIn(kInputRuns),
                         [](const ::testing::TestParamInfo<InputRun>& info) { return std::string(info.param.name); });

// Reads what the fatal error box says, from inside the process that shows it.
void ReportDialogText(GtkWidget* widget, gpointer fd) {
    if (GTK_IS_LABEL(widget) && std::string(gtk_widget_get_name(widget)) == "fatal-error-text") {
        const std::string text = gtk_label_get_text(GTK_LABEL(widget));
        if (write(GPOINTER_TO_INT(fd), text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(3);
    } else if (GTK_IS_CONTAINER(widget)) {
        gtk_container_forall(GTK_CONTAINER(widget), ReportDialogText, fd);
    }
}

TEST(Endurance, AHugeBodyUnderALoweredMemoryLimitEndsInTheFatalBoxWith255) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs far more address space than the limit leaves";
#endif
    ContentServer server;
    server.Put("/huge.bin", std::string(1200u << 20, 'h'));
    server.Start();
    StartDesktop();
    int pipe_fds[2];
    ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);  // the engine's own processes must not hold it open
    const pid_t child = fork();
    if (child == 0) {
        close(pipe_fds[0]);
        StartShell();
        LoadWindow(RecordingDescription());
        WaitUntilSettled(CurrentWindow()->window());
        const int fd = pipe_fds[1];
        g_signal_add_emission_hook(
            g_signal_lookup("map", GTK_TYPE_WIDGET), 0,
            +[](GSignalInvocationHint*, guint, const GValue* values, gpointer fd) -> gboolean {
                GtkWidget* w = GTK_WIDGET(g_value_get_object(&values[0]));
                if (GTK_IS_DIALOG(w) && std::string(gtk_window_get_title(GTK_WINDOW(w))) == "错误") {
                    ReportDialogText(w, fd);
                    close(GPOINTER_TO_INT(fd));
                }
                return TRUE;
            },
            GINT_TO_POINTER(fd), nullptr);
        // Room for what the process has now and 512 MiB more: the body will not fit.
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t limit = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (512u << 20);
        rlimit r{limit, limit};
        setrlimit(RLIMIT_AS, &r);
        HttpReadFile((server.Base() + "/huge.bin").c_str(), 1200u << 20);  // no limit short of the body
        _exit(0);                                                          // not reached
    }
    close(pipe_fds[1]);
    std::string text;
    char buffer[256];
    for (int waited = 0; waited < 600; ++waited) {
        pollfd p{pipe_fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    Display* d = XOpenDisplay(DisplayName().c_str());
    EXPECT_TRUE(WaitUntilActive(d, "错误")) << "the error box never took the focus";
    XCloseDisplay(d);
    PressKey(GDK_KEY_Return);  // OK has the focus
    int status = 0;
    for (int i = 0; i < 500 && waitpid(child, &status, WNOHANG) == 0; ++i) usleep(20'000);
    ExpectOutOfMemoryEnd(status, text);
}

}  // namespace
}  // namespace vantelo::test
