#pragma once
// Stepping through a ring of places, as Tab steps through a window's fields:
// after the last comes the first, before the first the last.
#include <cstddef>

namespace vantelo {

// The place after `at` (before it, `backwards`) among `count` places; count > 0.
constexpr std::size_t StepAround(std::size_t at, std::size_t count, bool backwards) {
    return backwards ? (at + count - 1) % count : (at + 1) % count;
}

}  // namespace vantelo
