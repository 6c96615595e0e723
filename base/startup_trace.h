#pragma once
// Timestamps of the start-up's steps, for the benchmarks only. A build made with
// the CMake option VANTELO_STARTUP_TRACE (off unless asked for; such a build is
// never installed or packaged) writes one line a step to standard error:
//   vantelo-trace STEP MS
// with MS in milliseconds of the realtime clock, the clock the benchmarks' own
// tools read. In every other build the trace points are nothing at all.
#ifdef VANTELO_STARTUP_TRACE
namespace vantelo {
void TraceStartupStep(const char* step);
// One line with the engine settings this process runs with (the renderer's
// environment, and whether pages run in the sandbox), so that the benchmarks
// can run the peers on the same ones.
void TraceEngineSettings(bool sandboxed);
}  // namespace vantelo
#define VANTELO_TRACE(step) ::vantelo::TraceStartupStep(step)
#define VANTELO_TRACE_ENGINE(sandboxed) ::vantelo::TraceEngineSettings(sandboxed)
#else
#define VANTELO_TRACE(step) ((void)0)
#define VANTELO_TRACE_ENGINE(sandboxed) ((void)0)
#endif
