#pragma once
// A stand-in for the user's default web browser and file manager: a small
// program registered, in this test's private XDG folders, as the handler of
// http, https and folders, so that the desktop's real lookup finds it. It
// records exactly the addresses it gets, and the environment it was started with.
#include <optional>
#include <string>
#include <vector>

namespace vantelo::test {

class RecordingHandler {
public:
    RecordingHandler();  // registers itself; call before the first hand-over
    std::vector<std::string> Received() const;
    // Waits until at least `count` addresses arrived (pumping the main loop).
    bool WaitFor(std::size_t count, int milliseconds = 5000) const;
    // The value of `name` in its last start's environment; none when unset.
    std::optional<std::string> VariableSeen(const std::string& name) const;
    // The folder its last start began in.
    std::string WorkingFolder() const;

private:
    std::string log_;
    std::string environmentLog_;
    std::string folderLog_;
};

}  // namespace vantelo::test
