#pragma once
// Puts a loopback port at a distance: every packet to or from it waits a while
// in the benchmarks' delayer (bench/delay_queue, behind iptables' NFQUEUE).
// Each test runs in a network namespace of its own, so the rules are its own.
#include <sys/types.h>

#include <chrono>

namespace vantelo::test {

class NetworkDelay {
public:
    // A round trip to `port` then takes twice `oneWay`, the connection's
    // handshake included.
    NetworkDelay(int port, std::chrono::milliseconds oneWay);
    ~NetworkDelay();
    NetworkDelay(const NetworkDelay&) = delete;
    NetworkDelay& operator=(const NetworkDelay&) = delete;
    bool ok() const { return ok_; }

private:
    pid_t delayer_ = -1;
    bool ok_ = false;
};

// Every packet to `port` on loopback is dropped, as by a host that is not there.
class DroppedPort {
public:
    explicit DroppedPort(int port);
    ~DroppedPort();
    DroppedPort(const DroppedPort&) = delete;
    DroppedPort& operator=(const DroppedPort&) = delete;
    bool ok() const { return ok_; }

private:
    int port_;
    bool ok_ = false;
};

}  // namespace vantelo::test
