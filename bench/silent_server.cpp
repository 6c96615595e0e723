// A content server that takes every connection and never answers: what a hung
// server looks like from the launcher. What it is sent is read and dropped; a
// connection is closed when its peer closes it.
//
// usage: silent_server ADDRESS PORT    (prints "ready" once listening; runs until SIGTERM)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(std::atoi(argv[2])));
    if (inet_pton(AF_INET, argv[1], &address.sin_addr) != 1 ||
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 64) != 0) {
        std::perror("silent_server");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    std::vector<pollfd> fds{{listener, POLLIN, 0}};
    char sink[4096];
    for (;;) {
        if (poll(fds.data(), fds.size(), -1) < 0) continue;
        for (std::size_t i = fds.size() - 1; i > 0; --i) {
            if (fds[i].revents && read(fds[i].fd, sink, sizeof sink) <= 0) {
                close(fds[i].fd);
                fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        if (fds[0].revents & POLLIN) {
            const int connection = accept(listener, nullptr, nullptr);
            if (connection >= 0) fds.push_back({connection, POLLIN, 0});
        }
    }
}
