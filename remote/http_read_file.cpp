#include "remote/http_read_file.h"

#include <curl/curl.h>
#include <strings.h>

#include <cstring>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "remote/body_reserve.h"
#include "remote/fetch_address.h"
#include "remote/fetch_options.h"
#include "remote/fetch_timeouts.h"

namespace vantelo {
namespace {

using Clock = std::chrono::steady_clock;

// The process-wide state that every fetch shares: opened by the first fetch and
// kept to the end of the process; a failed open is tried again by the next fetch.
bool OpenSharedInternetHandle() {
    static bool open = false;
    if (!open) open = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return open;
}

struct EasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

struct Transfer {
    ByteString body;
    std::optional<std::string> contentLength;  // of the response being read
    bool bodyStarted = false;
    Clock::time_point lastByte;
};

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* p) {
    auto* t = static_cast<Transfer*>(p);
    const std::size_t length = size * count;
    std::string_view line(data, length);
    t->lastByte = Clock::now();
    if (line.starts_with("HTTP/")) {
        t->contentLength.reset();  // a new response (after a redirect, say)
    } else if (!t->contentLength && line.size() >= 15 && strncasecmp(line.data(), "Content-Length:", 15) == 0) {
        std::string_view value = line.substr(15);
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.remove_suffix(1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        t->contentLength = std::string(value);
    }
    return length;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* p) {
    auto* t = static_cast<Transfer*>(p);
    const std::size_t length = size * count;
    if (!t->bodyStarted) {  // the first bytes of the body
        t->bodyStarted = true;
        t->body.Reserve(BodyReserveFor(t->contentLength));
    }
    t->body.Append(data, length);
    t->lastByte = Clock::now();
    return length;
}

int OnProgress(void* p, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(p);
    return Clock::now() - t->lastByte > kStallTimeout ? 1 : 0;  // non-zero ends the fetch
}

}  // namespace

ByteString HttpReadFile(const char* address) {
    ParsedAddress url(curl_url());
    if (!url || !ParseFetchAddress(address, url.get())) return ByteString();
    if (!OpenSharedInternetHandle()) return ByteString();
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) return ByteString();

    Transfer transfer;
    transfer.lastByte = Clock::now();
    CURL* c = easy.get();
    curl_easy_setopt(c, CURLOPT_CURLU, url.get());
    SetFetchOptions(c);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);

    curl_easy_perform(c);  // whatever it says, the bytes so far are the body
    transfer.body.ShrinkToFit();  // a Content-Length larger than the body reserved too much
    return std::move(transfer.body);
}

}  // namespace vantelo
