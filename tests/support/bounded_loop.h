#pragma once
// The program's own message loop, run by a test until it ends by itself, with
// a bound so that a loop that would not end fails the test instead of hanging it.
#include <chrono>

namespace vantelo::test {

struct LoopEnd {
    bool byItself = false;  // false: the bound ended it
    int status = -1;        // what RunMessageLoop returned
};

LoopEnd RunMessageLoopAtMost(std::chrono::seconds limit);

}  // namespace vantelo::test
