// Long use: ten thousand fetches and a thousand navigations in one process,
// measured by what they leave on the heap (and the measurement shown to catch
// a small leak put in by hand), a thousand inputs queued behind slow fetches
// or made while fetches run, and a body too large for the memory the process
// may have.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <mutex>
#include <vector>

#include "app/button_actions.h"
#include "app/main_window_description.h"
#include "app/startup_captions.h"
#include "remote/http_read_file.h"
#include "tests/support/content_server.h"
#include "tests/support/cpu_load.h"
#include "tests/support/desktop.h"
#include "tests/support/fatal_end.h"
#include "tests/support/page.h"
#include "tests/support/recording_window.h"
#include "tests/support/scripted_server.h"
#include "window/controls.h"
#include "window/live_window.h"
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

void LoadMainWindow() {
    StartDesktopAndShell();
    LoadWindow(MainWindowDescription());
    WaitUntilSettled(CurrentWindow()->window);
}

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
        LoadMainWindow();
    }
    // The start-up's five fetches and the more-resources button's one, in
    // turn; `leak` bytes left behind on purpose after each fetch.
    Growth MeasureFetches(int fetches, std::size_t leak) {
        std::vector<char*> leaked;
        leaked.reserve(static_cast<std::size_t>(fetches) * 2);
        auto work = [&](int i) {
            const int made = i % 2 == 0 ? 5 : 1;
            if (made == 5) OnMainWindowCreated();
            else ClickButton(*FindControl("按钮6"));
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
    std::printf("| %s | samples | heap, first quarter's lowest | last quarter's lowest | per unit | line |\n| | %zu | %.2f MiB | %.2f MiB | %.1f B | %.0f B |\n",
                what, g.samples, g.firstMiB, g.lastMiB, g.bytesPerUnit, line);
}

TEST_F(EnduranceOnTheHeap, TenThousandFetchesLeaveNothingOnTheHeap) {
    const Growth g = MeasureFetches(10000, 0);
    Report("fetches", g, kMostBytesPerFetch);
#if !defined(__SANITIZE_ADDRESS__)  // its quarantine keeps freed memory on purpose; it checks for leaks instead
    EXPECT_LT(g.bytesPerUnit, kMostBytesPerFetch);
#endif
    EXPECT_EQ(FindControl("按钮3")->caption, "caption 电影 3");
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
        ClickButton(*FindControl("按钮" + n));
        WaitForTitle(BoxView(), "page " + n);
    });
    Report("navigations", g, kMostBytesPerNavigation);
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(g.bytesPerUnit, kMostBytesPerNavigation);
#endif
}

// The content server of the input tests: it answers each address file after
// `firstDelay` (the first) or 30 ms (the rest), and records which link button
// each was for, in the order asked.
class ClicksServed {
public:
    explicit ClicksServed(std::chrono::milliseconds firstDelay)
        : server_(
              [this, firstDelay](int fd, const std::string& request) {
                  const auto at = request.find("wangzhi.txt");
                  if (at != std::string::npos) {
                      bool first;
                      {
                          std::lock_guard<std::mutex> lock(mutex_);
                          first = served_.empty();
                      }
                      std::this_thread::sleep_for(first ? firstDelay : std::chrono::milliseconds(30));
                      std::lock_guard<std::mutex> lock(mutex_);
                      served_.push_back(request[at - 1] - '0');
                  }
                  ScriptedServer::Send(fd, Reply("200 OK", "", ""));
              },
              80) {}

    // Runs the loop until `count` were asked (two minutes at most), and a
    // little longer for any beyond them; then what was asked.
    std::vector<int> WaitFor(std::size_t count) {
        PumpUntil([&] {
            std::lock_guard<std::mutex> lock(mutex_);
            return served_.size() >= count;
        }, std::chrono::seconds(120));
        PumpFor(std::chrono::milliseconds(500));
        std::lock_guard<std::mutex> lock(mutex_);
        return served_;
    }

private:
    std::mutex mutex_;
    std::vector<int> served_;
    ScriptedServer server_;  // last: its thread ends before what it writes to
};

TEST(Endurance, AThousandInputsQueuedBehindSlowFetchesAreAllHandledInOrder) {
    // Both cores busy, as when a user's clicks queue up on a loaded machine: the
    // window manager, which takes every press first, then hands presses on late,
    // after keys made later.
    const CpuLoad load;
    ASSERT_TRUE(load.running());
    ClicksServed server(std::chrono::milliseconds(1500));
    LoadMainWindow();
    // 500 clicks on the five link buttons in turn, each followed by Space on the
    // button it focused: 1000 inputs, each to run its handler once. They come
    // every 10 ms, a key held 10 ms, far faster than the 30 ms fetches they
    // start, so they pile up behind them. On the loaded machine the window
    // manager hands a press on after the Space made after it, and the display
    // server stamps inputs it takes late with one millisecond: each input must
    // still reach its own button, once, in order.
    std::vector<int> expected;
    QueueClickOn(FindControl("按钮1")->widget);
    expected.push_back(1);
    usleep(100'000);  // the first handler is under way: everything after it queues
    QueueKey(GDK_KEY_space, 10);
    expected.push_back(1);
    for (int i = 1; i < 500; ++i) {
        const int n = 1 + i % 5;
        usleep(10'000);
        QueueClickOn(FindControl(std::string("按钮") + std::to_string(n))->widget);
        usleep(10'000);
        QueueKey(GDK_KEY_space, 10);
        expected.insert(expected.end(), {n, n});
    }
    const std::vector<int> served = server.WaitFor(expected.size());
    EXPECT_EQ(served, expected);
    std::printf("| inputs queued | handled | in order |\n| %zu | %zu | %s |\n", expected.size(), served.size(),
                served == expected ? "yes" : "no");
}

TEST(Endurance, AThousandInputsMadeWhileFetchesRunAreAllHandledInOrder) {
    // The fetch no longer holds the main loop: inputs that arrive while it
    // runs are taken from the display at once, and must still wait for it,
    // then reach their own buttons, once each, in order.
    ClicksServed server(std::chrono::milliseconds(30));
    LoadMainWindow();
    std::vector<GdkPoint> centres;
    for (int n = 1; n <= 5; ++n) centres.push_back(CentreOf(FindControl(std::string("按钮") + std::to_string(n))->widget));
    std::vector<int> expected;
    for (int i = 0; i < 500; ++i) expected.insert(expected.end(), {1 + i % 5, 1 + i % 5});
    // Another thread makes the inputs while this one runs the loop.
    std::thread user([&] {
        for (int i = 0; i < 500; ++i) {
            QueueClickAt(centres[i % 5]);
            usleep(10'000);
            QueueKey(GDK_KEY_space, 10);
            usleep(10'000);
        }
    });
    const std::vector<int> served = server.WaitFor(expected.size());
    user.join();
    EXPECT_EQ(served, expected);
    std::printf("| inputs made during fetches | handled | in order |\n| %zu | %zu | %s |\n", expected.size(),
                served.size(), served == expected ? "yes" : "no");
}

// Reads what the fatal error box says, from inside the process that shows it.
void ReportDialogText(GtkWidget* widget, gpointer fd) {
    if (GTK_IS_LABEL(widget) && std::string(gtk_widget_get_name(widget)) == "fatal-error-text") {
        const std::string text = gtk_label_get_text(GTK_LABEL(widget));
        write(GPOINTER_TO_INT(fd), text.data(), text.size());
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
        WaitUntilSettled(CurrentWindow()->window);
        const int fd = pipe_fds[1];
        g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0,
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
        HttpReadFile((server.Base() + "/huge.bin").c_str());
        _exit(0);  // not reached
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
    usleep(300'000);
    PressKey(GDK_KEY_Return);
    int status = 0;
    for (int i = 0; i < 500 && waitpid(child, &status, WNOHANG) == 0; ++i) usleep(20'000);
    ExpectOutOfMemoryEnd(status, text);
}

}  // namespace
}  // namespace vantelo::test
