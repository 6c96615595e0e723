#pragma once
// What happens when the heap has no block for a request. The program decides
// once, at start-up, how to say so to the user (the shell shows its error box
// and ends the process); until then, and in a program that never decides, the
// request is written to standard error and the process aborts.
#include <cstddef>

namespace vantelo {

using OutOfMemoryHandler = void (*)(std::size_t bytes);

// A handler must not return; nullptr puts the default back.
void SetOutOfMemoryHandler(OutOfMemoryHandler handler);
// Runs the handler for a request of `bytes` that could not be met.
[[noreturn]] void OutOfMemory(std::size_t bytes);

}  // namespace vantelo
