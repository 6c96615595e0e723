#include "tests/support/sound_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>

#include "tests/support/child_process.h"

namespace vantelo::test {
namespace {

std::string Run(const char* command) {
    std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command, "r"), pclose);
    std::string out;
    if (!pipe) return out;
    std::array<char, 4096> chunk{};
    while (std::fgets(chunk.data(), chunk.size(), pipe.get())) out += chunk.data();
    return out;
}

}  // namespace

SoundServer::SoundServer() {
    pid_ =
        StartChild({"pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1", "--disallow-exit", "--use-pid-file=no",
                    "--load=module-null-sink sink_name=vantelo_null", "--load=module-native-protocol-unix"});
    if (pid_ < 0) throw std::runtime_error("fork");
    for (int i = 0; i < 200; ++i) {
        if (Run("pactl list short sinks 2>/dev/null").find("vantelo_null") != std::string::npos) return;
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = 0;
            throw std::runtime_error("pulseaudio ended at start");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    throw std::runtime_error("pulseaudio did not answer within 10 s");
}

SoundServer::~SoundServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

std::vector<std::string> SoundServer::Streams() const {
    std::vector<std::string> lines;
    const std::string out = Run("pactl list short sink-inputs 2>/dev/null");
    std::size_t start = 0;
    for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        if (end > start) lines.push_back(out.substr(start, end - start));
    return lines;
}

}  // namespace vantelo::test
