#include "tests/support/recording_handler.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/desktop.h"
#include "tests/support/processes.h"

namespace vantelo::test {
namespace fs = std::filesystem;

RecordingHandler::RecordingHandler() {
    const std::string data = std::getenv("XDG_DATA_HOME");
    const std::string config = std::getenv("XDG_CONFIG_HOME");
    fs::create_directories(data + "/applications");
    fs::create_directories(config);
    log_ = data + "/received-addresses";
    environmentLog_ = data + "/received-environment";
    folderLog_ = data + "/received-folder";
    const std::string script = data + "/recording-browser";
    // Each address as it arrived, ended by a zero byte so CR LF stays visible;
    // the environment written before, so it is whole once the address is there.
    std::ofstream(script) << "#!/bin/sh\nenv -0 > '" << environmentLog_ << "'\npwd -P > '" << folderLog_ << "'\n"
                          << "printf '%s\\0' \"$@\" >> '" << log_ << "'\n";
    chmod(script.c_str(), 0755);
    std::ofstream(data + "/applications/recording-browser.desktop")
        << "[Desktop Entry]\nType=Application\nName=Recording browser\nExec=" << script
        << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;inode/directory;\nNoDisplay=true\n";
    std::ofstream(config + "/mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/http=recording-browser.desktop\n"
        << "x-scheme-handler/https=recording-browser.desktop\n"
        << "inode/directory=recording-browser.desktop\n";
}

namespace {
// The zero-ended records of a file.
std::vector<std::string> Records(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string all = s.str();
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] == '\0') {
            out.push_back(all.substr(start, i - start));
            start = i + 1;
        }
    return out;
}
}  // namespace

std::vector<std::string> RecordingHandler::Received() const { return Records(log_); }

std::optional<std::string> RecordingHandler::VariableSeen(const std::string& name) const {
    return VariableIn(Records(environmentLog_), name);
}

std::string RecordingHandler::WorkingFolder() const {
    std::ifstream in(folderLog_);
    std::string folder;
    std::getline(in, folder);
    return folder;
}

bool RecordingHandler::WaitFor(std::size_t count, int milliseconds) const {
    return PumpUntil([&] { return Received().size() >= count; }, std::chrono::milliseconds(milliseconds));
}

}  // namespace vantelo::test
