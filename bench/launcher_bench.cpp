// The launcher's figures that are timed inside one process, each next to what
// bounds it from below. Prints one line per run of each figure, unrounded, in
// the order measured, "failed" for a run that failed (a short body, a transfer
// that did not end, a click whose page did not load), which the caller counts
// as the worst value:
//   name: value unit
//
// usage: launcher_bench fetch CONTENT_ROOT RUNS
//   HttpReadFile of 64 and 256 MiB from nginx on 127.0.0.1:80, next to libcurl
//   doing the same transfer in this process with the same options into memory,
//   and next to curl's own transfer time (`curl -w '%{time_total}'`, which
//   leaves out curl's process start-up and writes to /dev/null). Interleaved,
//   the order turned each run.
// usage: launcher_bench click RUNS
//   A LinkButton click, from the key event to the new page's load event: Space on
//   LinkButton 1, whose address file (on 127.0.0.1:80) names a page that sets its title
//   in its load handler; the title's change is seen in this process.
#include <curl/curl.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/main_window_controls.h"
#include "app/main_window_description.h"
#include "remote/fetch_options.h"
#include "remote/http_read_file.h"
#include "tests/support/desktop.h"
#include "web/browser_view.h"
#include "window/controls.h"
#include "window/main_window.h"
#include "window/shell.h"

using namespace vantelo;
using namespace vantelo::test;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A run that failed is kept as a negative value.
void Report(const char* name, const std::vector<double>& v, const char* unit) {
    for (double x : v) {
        if (x < 0) std::printf("%s: failed %s\n", name, unit);
        else std::printf("%s: %.17g %s\n", name, x, unit);
    }
    std::fflush(stdout);
}

// ---- the fetch -------------------------------------------------------------

// What HttpReadFile gives libcurl, less the program's own work around it: the
// same options, and the body into memory sized once from Content-Length, the
// best that plain libcurl can do.
struct Plain {
    char* data = nullptr;
    std::size_t size = 0, room = 0;
};
std::size_t PlainBody(char* bytes, std::size_t size, std::size_t count, void* p) {
    auto* body = static_cast<Plain*>(p);
    const std::size_t n = size * count;
    if (body->size + n > body->room) {
        const std::size_t room = std::max(body->room * 2, body->size + n);
        body->data = static_cast<char*>(std::realloc(body->data, room));
        if (!body->data) return 0;
        body->room = room;
    }
    std::memcpy(body->data + body->size, bytes, n);
    body->size += n;
    return n;
}
std::size_t PlainHeader(char* bytes, std::size_t size, std::size_t count, void* p) {
    auto* body = static_cast<Plain*>(p);
    const std::size_t n = size * count;
    if (n > 15 && strncasecmp(bytes, "Content-Length:", 15) == 0 && body->room == 0) {
        const unsigned long long length = std::strtoull(bytes + 15, nullptr, 10);
        if (length > 0) {
            body->data = static_cast<char*>(std::malloc(length));
            if (body->data) body->room = length;
        }
    }
    return n;
}

double TimeLibcurl(const std::string& url, std::size_t expected) {
    const auto start = Clock::now();
    CURL* c = curl_easy_init();
    Plain body;
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    SetFetchOptions(c);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, PlainHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &body);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, PlainBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    curl_easy_perform(c);
    curl_easy_cleanup(c);
    const std::size_t got = body.size;
    std::free(body.data);  // the result is given back, as the caller of HttpReadFile does
    const double ms = Ms(Clock::now() - start);
    if (got != expected) {
        std::fprintf(stderr, "libcurl: short body: %zu\n", got);
        return -1;
    }
    return ms;
}

double TimeHttpReadFile(const std::string& url, std::size_t expected) {
    const auto start = Clock::now();
    std::size_t got;
    {
        ByteString body = HttpReadFile(url.c_str(), expected);  // the whole body, no more
        got = body.size();
    }  // released inside the timed span, as for libcurl
    const double ms = Ms(Clock::now() - start);
    if (got != expected) {
        std::fprintf(stderr, "HttpReadFile: short body: %zu\n", got);
        return -1;
    }
    return ms;
}

// curl's own measure of its transfer, from the start of name resolution to the
// last byte: its process start-up and exit are not in it. -1 unless the whole
// body came with a 200.
double TimeCurlTransfer(const std::string& url, std::size_t expected) {
    const std::string command =
        "curl -s --http1.0 -o /dev/null -w '%{http_code} %{size_download} %{time_total}' '" + url + "'";
    FILE* out = popen(command.c_str(), "r");
    if (!out) return -1;
    int code = 0;
    double size = -1, seconds = -1;
    const bool read = std::fscanf(out, "%d %lf %lf", &code, &size, &seconds) == 3;
    const int status = pclose(out);
    if (!read || status != 0 || code != 200 || size != static_cast<double>(expected) || seconds < 0) {
        std::fprintf(stderr, "curl: failed: %d, %.0f bytes\n", code, size);
        return -1;
    }
    return seconds * 1000.0;
}

int Fetch(int runs) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const std::string url64 = "http://127.0.0.1/big64.bin", url256 = "http://127.0.0.1/big256.bin";
    const std::size_t n64 = 64u << 20, n256 = 256u << 20;
    // One of each first, not counted: the file is in the page cache and every
    // code path has run once.
    TimeHttpReadFile(url64, n64);
    TimeLibcurl(url64, n64);
    TimeCurlTransfer(url64, n64);
    std::vector<double> f64, l64, c64, f256, l256;
    for (int i = 0; i < runs; ++i) {
        const std::function<void()> steps[] = {
            [&] { f64.push_back(TimeHttpReadFile(url64, n64)); },
            [&] { l64.push_back(TimeLibcurl(url64, n64)); },
            [&] { c64.push_back(TimeCurlTransfer(url64, n64)); },
            [&] { f256.push_back(TimeHttpReadFile(url256, n256)); },
            [&] { l256.push_back(TimeLibcurl(url256, n256)); },
        };
        const int count = static_cast<int>(std::size(steps));
        for (int k = 0; k < count; ++k) steps[(i + k) % count]();
    }
    Report("fetch_64MiB", f64, "ms");
    Report("libcurl_64MiB", l64, "ms");
    Report("curl_transfer_64MiB", c64, "ms");
    Report("fetch_256MiB", f256, "ms");
    Report("libcurl_256MiB", l256, "ms");
    return 0;
}

// ---- the click -------------------------------------------------------------

struct TitleWatch {
    std::string last;
    Clock::time_point at;
    int changes = 0;
};

void OnTitle(WebKitWebView* view, GParamSpec*, gpointer p) {
    auto* watch = static_cast<TitleWatch*>(p);
    const char* title = webkit_web_view_get_title(view);
    if (!title || std::strncmp(title, "loaded-", 7) != 0 || watch->last == title) return;
    watch->at = Clock::now();
    watch->last = title;
    ++watch->changes;
}

// Runs the program's own main loop, blocking as the real one does, until `done`
// or the time is up.
void RunLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    bool expired = false;
    const guint timer = g_timeout_add(
        static_cast<guint>(limit.count()),
        +[](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &expired);
    while (!done() && !expired) g_main_context_iteration(nullptr, TRUE);
    if (!expired) g_source_remove(timer);
}

int Click(int runs) {
    StartShell();
    if (!DisplayAvailable()) return 3;
    LoadWindow(MainWindowDescription());
    WaitUntilSettled(CurrentWindow()->window());
    const MainWindowControls controls = LoadedControls();
    Control* box = controls.browserBox;
    if (!box || !box->browser || !controls.linkButtons[0]) return 4;
    TitleWatch watch;
    g_signal_connect(box->browser->widget(), "notify::title", G_CALLBACK(OnTitle), &watch);
    PumpFor(std::chrono::seconds(1));

    std::vector<double> click;
    for (int i = 0; i < runs * 3; ++i) {
        gtk_widget_grab_focus(controls.linkButtons[0]->widget);
        PumpFor(std::chrono::milliseconds(100));
        const int before = watch.changes;
        const auto t0 = Clock::now();
        QueueKey(GDK_KEY_space);  // the key event; the button clicks on its release
        RunLoopUntil([&] { return watch.changes > before; }, std::chrono::seconds(10));
        if (watch.changes > before) {
            click.push_back(Ms(watch.at - t0));
        } else {
            std::fprintf(stderr, "click %d: no load within 10 s\n", i);
            click.push_back(-1);  // failed: counted, as the worst
        }
        PumpFor(std::chrono::milliseconds(200));
    }
    Report("click_to_load", click, "ms");
    gtk_window_close(GTK_WINDOW(CurrentWindow()->window()));
    RunMessageLoop();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "fetch") == 0) return Fetch(std::max(1, std::atoi(argv[3])));
    if (argc >= 3 && std::strcmp(argv[1], "click") == 0) return Click(std::max(1, std::atoi(argv[2])));
    std::fprintf(stderr, "usage: launcher_bench fetch CONTENT_ROOT RUNS | click RUNS\n");
    return 2;
}
