// Built only with VANTELO_STARTUP_TRACE (see startup_trace.h).
#include "base/startup_trace.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace vantelo {
namespace {

// One write a line, so that the lines of the engine's processes, which share
// the stream, never cut into one.
void WriteLine(const char* text, int length) {
    if (length > 0 && write(STDERR_FILENO, text, static_cast<std::size_t>(length)) < 0) {
        // Nothing to do: the trace is best effort.
    }
}

}  // namespace

void TraceStartupStep(const char* step) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    char line[160];
    const int n =
        std::snprintf(line, sizeof line, "vantelo-trace %s %.3f\n", step, now.tv_sec * 1000.0 + now.tv_nsec / 1e6);
    WriteLine(line, n < static_cast<int>(sizeof line) ? n : static_cast<int>(sizeof line) - 1);
}

void TraceEngineSettings(bool sandbox) {
    const char* dmabuf = std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER");
    char line[160];
    const int n = std::snprintf(line, sizeof line, "vantelo-engine dmabuf-renderer-disabled=%s sandbox=%d\n",
                                dmabuf ? dmabuf : "", sandbox ? 1 : 0);
    WriteLine(line, n < static_cast<int>(sizeof line) ? n : static_cast<int>(sizeof line) - 1);
}

}  // namespace vantelo
