// Puts the content server at a distance: every packet that the firewall hands
// to netfilter queue QUEUE (bench/run sends those to and from port 80 on
// loopback) is let through DELAY_MS after it arrived, in the order it arrived.
// On loopback each packet passes the OUTPUT chain once, on its way in either
// direction, so a delay of D makes a round trip of 2 D. It stands in for
// `tc qdisc ... netem delay`, which needs a kernel with sch_netem.
//
// usage: delay_queue QUEUE DELAY_MS    (prints "ready" once bound; runs until SIGTERM)
#include <arpa/inet.h>
#include <libnetfilter_queue/libnetfilter_queue.h>
#include <linux/netfilter.h>
#include <poll.h>
#include <signal.h>
#include <time.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>

namespace {

struct Held {
    std::uint32_t id;
    double due;  // ms, monotonic clock
};

std::deque<Held> held;
double delayMs = 0;
volatile sig_atomic_t stopping = 0;

double NowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

int OnPacket(nfq_q_handle*, nfgenmsg*, nfq_data* packet, void*) {
    const nfqnl_msg_packet_hdr* header = nfq_get_msg_packet_hdr(packet);
    if (header) held.push_back({ntohl(header->packet_id), NowMs() + delayMs});
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const int queue = std::atoi(argv[1]);
    delayMs = std::atof(argv[2]);
    signal(SIGTERM, [](int) { stopping = 1; });
    signal(SIGINT, [](int) { stopping = 1; });

    nfq_handle* handle = nfq_open();
    if (!handle) {
        std::perror("nfq_open");
        return 1;
    }
    nfq_q_handle* q = nfq_create_queue(handle, static_cast<std::uint16_t>(queue), OnPacket, nullptr);
    if (!q) {
        std::perror("nfq_create_queue");
        return 1;
    }
    // Only the packet's id is needed; large loopback segments stay whole.
    nfq_set_mode(q, NFQNL_COPY_META, 0);
    nfq_set_queue_flags(q, NFQA_CFG_F_GSO, NFQA_CFG_F_GSO);
    nfq_set_queue_maxlen(q, 65536);
    nfnl_rcvbufsiz(nfq_nfnlh(handle), 16 << 20);
    const int fd = nfq_fd(handle);
    std::printf("ready\n");
    std::fflush(stdout);

    alignas(8) char buffer[65536];
    while (!stopping) {
        int timeout = 100;
        if (!held.empty()) {
            const double wait = held.front().due - NowMs();
            timeout = wait <= 0 ? 0 : static_cast<int>(wait) + 1;
        }
        pollfd p{fd, POLLIN, 0};
        // A due time within the next millisecond is waited for in this loop,
        // not by poll, whose time-out rounds to whole milliseconds.
        if (poll(&p, 1, timeout > 1 ? timeout - 1 : 0) > 0) {
            for (;;) {
                const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
                if (n <= 0) {
                    if (n < 0 && errno == ENOBUFS) std::fprintf(stderr, "delay_queue: queue overrun\n");
                    break;
                }
                nfq_handle_packet(handle, buffer, static_cast<int>(n));
            }
        }
        const double now = NowMs();
        while (!held.empty() && held.front().due <= now) {
            nfq_set_verdict(q, held.front().id, NF_ACCEPT, 0, nullptr);
            held.pop_front();
        }
    }
    for (const Held& h : held) nfq_set_verdict(q, h.id, NF_ACCEPT, 0, nullptr);
    nfq_destroy_queue(q);
    nfq_close(handle);
    return 0;
}
