#pragma once
// A PulseAudio server of the test's own with one null sink, in the test's
// private runtime folder ($XDG_RUNTIME_DIR/pulse/native), where the engine's
// audio output finds it as it would find the desktop's sound server.
#include <sys/types.h>

#include <string>
#include <vector>

namespace vantelo::test {

class SoundServer {
public:
    SoundServer();  // started and answering when it returns; throws otherwise
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // The streams playing into the null sink now, one line each as
    // `pactl list short sink-inputs` gives them.
    std::vector<std::string> Streams() const;

private:
    pid_t pid_ = 0;
};

}  // namespace vantelo::test
