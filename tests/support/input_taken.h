#pragma once
// The user's presses (keys and pointer buttons) the test's own process takes
// from the X server as the toolkit reads them: how many, and how many of them
// while a handler waited for a fetch. The shell holds the input it takes
// meanwhile until the fetch has ended; this tells a test that its input did
// arrive then, not before the fetch or after it.
//
// Made and dropped on the main thread once the shell has started; counted
// there as the loop runs, read and waited for from any thread.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vantelo::test {

class InputTaken {
public:
    InputTaken();
    ~InputTaken();
    InputTaken(const InputTaken&) = delete;
    InputTaken& operator=(const InputTaken&) = delete;

    // Pointer buttons and keys apart: each in the order it was made, whereas
    // a window manager that takes every press first may hand a button on
    // after keys made later.
    int buttons() const;
    int keys() const;
    int duringFetch() const;
    // Blocks the calling thread (not the one that runs the loop) until at
    // least `buttons` and `keys` were taken, or `limit` has passed; whether
    // they were.
    bool WaitFor(int buttons, int keys, std::chrono::milliseconds limit) const;

    // For the toolkit's filter only.
    void Note(bool button, bool duringFetch);

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    int buttons_ = 0;
    int keys_ = 0;
    int duringFetch_ = 0;
};

}  // namespace vantelo::test
