#include "tests/support/content_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/tcp_sockets.h"

namespace vantelo::test {
namespace fs = std::filesystem;

ContentServer::ContentServer(int port, std::string extraConfig) : port_(port), extraConfig_(std::move(extraConfig)) {
    char dir[] = "/tmp/vantelo-content-XXXXXX";
    if (!mkdtemp(dir)) throw std::runtime_error("mkdtemp");
    dir_ = dir;
    fs::create_directories(dir_ + "/root");
    fs::create_directories(dir_ + "/tmp");
    chmod(dir_.c_str(), 0755);
}

ContentServer::~ContentServer() {
    Stop();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

void ContentServer::Start() {
    if (pid_) return;
    std::ofstream conf(dir_ + "/nginx.conf");
    conf << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
         << "pid " << dir_ << "/nginx.pid;\nerror_log " << dir_ << "/error.log;\n"
         << "events { worker_connections 256; }\n"
         << "http {\n  log_format requests '$request';\n  access_log " << dir_ << "/requests.log requests;\n"
         << "  client_body_temp_path " << dir_ << "/tmp;\n  proxy_temp_path " << dir_ << "/tmp;\n"
         << "  fastcgi_temp_path " << dir_ << "/tmp;\n  uwsgi_temp_path " << dir_ << "/tmp;\n"
         << "  scgi_temp_path " << dir_ << "/tmp;\n"
         << "  types { text/html html; text/plain txt; text/javascript js; video/mp4 mp4 m4s; video/webm webm;\n"
         << "          application/vnd.apple.mpegurl m3u8; video/mp2t ts; application/dash+xml mpd; }\n"
         << "  server {\n    listen 127.0.0.1:" << port_ << ";\n    root " << dir_ << "/root;\n"
         << "    index index.html;\n"
         << extraConfig_ << "\n  }\n}\n";
    conf.close();
    pid_ = StartChild({"/usr/sbin/nginx", "-p", dir_, "-c", dir_ + "/nginx.conf", "-e", dir_ + "/error.log"});
    for (int i = 0; i < 500 && !LoopbackListening(port_); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!LoopbackListening(port_)) throw std::runtime_error("nginx did not start");
}

void ContentServer::Stop() {
    if (!pid_) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
}

void ContentServer::Put(const std::string& path, const std::string& bytes) {
    const fs::path file = dir_ + "/root" + path;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

void ContentServer::PutSampleContent() {
    const fs::path sample = fs::path(VANTELO_SOURCE_DIR) / "scripts" / "sample-content";
    for (const auto& entry : fs::recursive_directory_iterator(sample)) {
        if (!entry.is_regular_file()) continue;
        Put("/" + fs::relative(entry.path(), sample).generic_string(), ReadWholeFile(entry.path()));
    }
}

void ContentServer::PutLinks() {
    for (int n = 1; n <= 5; ++n) {
        const std::string s = std::to_string(n);
        Put("/eyy/" + s + ".txt", "link " + s);
        Put("/eyy/" + s + "wangzhi.txt", Base() + "/p" + s + ".html");
        Put("/p" + s + ".html",
            "<!DOCTYPE html><html><head><meta charset=utf-8><title>page " + s + "</title></head><body></body></html>");
    }
}

void ContentServer::Remove(const std::string& path) {
    std::error_code ignored;
    fs::remove(dir_ + "/root" + path, ignored);
}

std::string ContentServer::Base() const {
    return "http://127.0.0.1" + (port_ == 80 ? std::string() : ":" + std::to_string(port_));
}

std::vector<std::string> ContentServer::Requests() const {
    std::vector<std::string> lines;
    std::ifstream log(dir_ + "/requests.log");
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
}

int ContentServer::Count(const std::string& start) const {
    int n = 0;
    for (const std::string& line : Requests()) n += line.starts_with(start);
    return n;
}

bool ContentServer::WaitForRequests(std::size_t count, int timeoutMs) const {
    for (int waited = 0; waited < timeoutMs; waited += 10) {
        if (Requests().size() >= count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return Requests().size() >= count;
}

}  // namespace vantelo::test
