#include "remote/address_probe.h"

#include <curl/curl.h>
#include <strings.h>

#include <chrono>
#include <memory>
#include <string_view>
#include <thread>

#include "remote/fetch_address.h"
#include "remote/fetch_failure.h"
#include "remote/proxy_for.h"

namespace vantelo {
namespace {

// The first byte of a body: the status is known, the rest is not wanted.
std::size_t EndAtBody(char*, std::size_t, std::size_t, void*) { return 0; }

// Each response's Location header, the last response's kept.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* p) {
    auto* location = static_cast<std::string*>(p);
    const std::size_t length = size * count;
    std::string_view line(data, length);
    if (line.starts_with("HTTP/")) {
        location->clear();
    } else if (line.size() >= 9 && strncasecmp(line.data(), "Location:", 9) == 0) {
        std::string_view value = line.substr(9);
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.remove_suffix(1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        location->assign(value);
    }
    return length;
}

ProbeResult Probe(const std::string& address, std::chrono::milliseconds timeout) {
    ParsedAddress url(curl_url());
    if (!url || !ParseFetchAddress(address.c_str(), url.get())) return {0, FetchFailure::NotFetchable, {}, false, {}};
    struct EasyDeleter {
        void operator()(CURL* c) const { curl_easy_cleanup(c); }
    };
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) return {0, FetchFailure::Closed, {}, false, {}};
    CURL* c = easy.get();
    curl_easy_setopt(c, CURLOPT_CURLU, url.get());
    UseDesktopProxy(c, url.get());
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    // As a browser asks: the site may answer other agents otherwise.
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)");
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, kProbeRedirects);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, EndAtBody);
    std::string location;
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &location);
    const auto start = std::chrono::steady_clock::now();
    const CURLcode code = curl_easy_perform(c);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    return {status, status ? FetchFailure::None : FailureOf(code, c, false), std::move(location),
            code == CURLE_TOO_MANY_REDIRECTS, took};
}

}  // namespace

std::vector<ProbeResult> ProbeAddresses(const std::vector<std::string>& addresses, std::chrono::milliseconds timeout) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    std::vector<ProbeResult> results(addresses.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < addresses.size(); ++i)
        threads.emplace_back([&, i] { results[i] = Probe(addresses[i], timeout); });
    for (std::thread& thread : threads) thread.join();
    return results;
}

}  // namespace vantelo
