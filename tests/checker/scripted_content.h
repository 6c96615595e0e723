#pragma once
// A content set served by a scripted server (tests/support/scripted_server.h)
// rather than nginx, for replies nginx will not make: a file that comes slowly,
// never ends, redirects round a loop or nowhere, or a request held until the
// test lets it go. Every other path answers 200 with the set's file, or 404.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "tests/support/scripted_server.h"

namespace vantelo::test {

class ScriptedContent {
public:
    // Answers a request for one path on connection `fd`; `content` has the set's files.
    using Answer = std::function<void(int fd, ScriptedContent& content)>;

    // The clean set, its files as `files` changes them ("@BASE@" in them is the server's address).
    ScriptedContent(std::map<std::string, std::string> files, std::map<std::string, Answer> replies);

    std::string Base() const { return server_->Address(""); }
    bool stopping() const { return server_->stopping(); }
    // The set's file at `path` as a 200 reply, or a 404.
    std::string FileReply(const std::string& path) const;

private:
    std::map<std::string, std::string> files_;
    std::map<std::string, Answer> replies_;
    std::unique_ptr<ScriptedServer> server_;
};

// Answers as `answer` does, `delay` after the request came (at once when the server stops).
ScriptedContent::Answer After(std::chrono::milliseconds delay, ScriptedContent::Answer answer);
// The set's file at `path`, as FileReply makes it.
ScriptedContent::Answer FileAt(std::string path);

// Waits until the peer closes the connection or the server stops: a request held.
void HoldUntilClosed(int fd, const ScriptedContent& content);

}  // namespace vantelo::test
