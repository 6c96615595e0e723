#include "tests/checker/scripted_content.h"

#include <poll.h>
#include <sys/socket.h>

#include "tests/checker/checker_run.h"

namespace vantelo::test {

ScriptedContent::ScriptedContent(std::map<std::string, std::string> files, std::map<std::string, Answer> replies)
    : replies_(std::move(replies)) {
    server_ = std::make_unique<ScriptedServer>([this](int fd, const std::string& request) {
        // "GET /eyy/1.txt HTTP/1.0"
        const std::size_t from = request.find(' ') + 1, to = request.find(' ', from);
        const std::string path = request.substr(from, to - from);
        if (const auto reply = replies_.find(path); reply != replies_.end()) reply->second(fd, *this);
        else ScriptedServer::Send(fd, FileReply(path));
    });
    files_ = ContentSetFiles("clean", Base());
    for (auto& [path, bytes] : files) {
        for (std::size_t at; (at = bytes.find("@BASE@")) != std::string::npos;) bytes.replace(at, 6, Base());
        files_[path] = bytes;
    }
}

std::string ScriptedContent::FileReply(const std::string& path) const {
    const auto file = files_.find(path == "/" ? "/index.html" : path);
    if (file == files_.end()) return Reply("404 Not Found", "Content-Length: 0\r\n", "");
    return Reply("200 OK", "Content-Length: " + std::to_string(file->second.size()) + "\r\n", file->second);
}

ScriptedContent::Answer After(std::chrono::milliseconds delay, ScriptedContent::Answer answer) {
    return [delay, answer = std::move(answer)](int fd, ScriptedContent& content) {
        const auto due = std::chrono::steady_clock::now() + delay;
        while (std::chrono::steady_clock::now() < due && !content.stopping()) poll(nullptr, 0, 10);
        answer(fd, content);
    };
}

ScriptedContent::Answer FileAt(std::string path) {
    return [path = std::move(path)](int fd, ScriptedContent& content) {
        ScriptedServer::Send(fd, content.FileReply(path));
    };
}

void HoldUntilClosed(int fd, const ScriptedContent& content) {
    char byte;
    while (!content.stopping()) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) > 0 && recv(fd, &byte, 1, MSG_DONTWAIT) <= 0) return;
    }
}

}  // namespace vantelo::test
