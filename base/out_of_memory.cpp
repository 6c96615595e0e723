#include "base/out_of_memory.h"

#include <cstdio>
#include <cstdlib>

namespace vantelo {
namespace {

OutOfMemoryHandler& Handler() {
    static OutOfMemoryHandler handler = nullptr;
    return handler;
}

}  // namespace

void SetOutOfMemoryHandler(OutOfMemoryHandler handler) { Handler() = handler; }

void OutOfMemory(std::size_t bytes) {
    if (OutOfMemoryHandler handler = Handler()) handler(bytes);
    std::fprintf(stderr, "vantelo: out of memory for %zu bytes\n", bytes);
    std::abort();
}

}  // namespace vantelo
