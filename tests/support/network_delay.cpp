#include "tests/support/network_delay.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/files.h"

namespace vantelo::test {
namespace {

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string Rule(const char* action, const char* chain, const char* direction, int port, const char* target) {
    return std::string("iptables-legacy ") + action + " " + chain + " -o lo -p tcp " + direction + " " +
           std::to_string(port) + " -j " + target;
}

}  // namespace

NetworkDelay::NetworkDelay(int port, std::chrono::milliseconds oneWay) {
    const std::string ready = "/tmp/vantelo-delay-" + std::to_string(getpid()) + ".out";
    unlink(ready.c_str());
    delayer_ = StartChild(
        {VANTELO_DELAY_QUEUE, "0", std::to_string(oneWay.count())},
        ChildOptions{
            .output = ready, .errors = "/dev/null", .endsWithTest = true, .ownGroup = false, .beforeStart = {}});
    if (delayer_ <= 0) return;
    for (int i = 0; i < 200 && ReadWholeFile(ready).find("ready") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    unlink(ready.c_str());
    ok_ = Run(Rule("-A", "OUTPUT", "--dport", port, "NFQUEUE --queue-num 0")) &&
          Run(Rule("-A", "OUTPUT", "--sport", port, "NFQUEUE --queue-num 0"));
}

NetworkDelay::~NetworkDelay() {
    Run("iptables-legacy -F OUTPUT");
    if (delayer_ > 0) {
        kill(delayer_, SIGTERM);
        waitpid(delayer_, nullptr, 0);
    }
}

DroppedPort::DroppedPort(int port) : port_(port) {
    ok_ = Run("iptables-legacy -A INPUT -i lo -p tcp --dport " + std::to_string(port) + " -j DROP");
}

DroppedPort::~DroppedPort() {
    Run("iptables-legacy -D INPUT -i lo -p tcp --dport " + std::to_string(port_) + " -j DROP");
}

}  // namespace vantelo::test
