#include "app/window_fetch.h"

#include <memory>

#include "remote/content_fetch.h"
#include "window/fetch_wait.h"

namespace vantelo {
namespace {

const char* NameOf(FetchFailure failure) {
    switch (failure) {
        case FetchFailure::None: return "";
        case FetchFailure::NotFetchable: return "not a web address";
        case FetchFailure::NameNotFound: return "the name does not resolve";
        case FetchFailure::Refused: return "refused";
        case FetchFailure::Unreachable: return "unreachable";
        case FetchFailure::TimedOut: return "timed out";
        case FetchFailure::Closed: return "closed before a response";
        case FetchFailure::Insecure: return "no secure connection";
    }
    return "";
}

}  // namespace

std::vector<FetchResult> FetchFiles(std::vector<std::string> addresses,
                                    std::optional<std::chrono::steady_clock::time_point> cutAt) {
    const std::vector<std::string> asked = addresses;
    std::unique_ptr<ContentFetch> fetch = ContentFetch::Start(std::move(addresses), cutAt, WakeFetchWait);
    WaitForFetch([&fetch] { return fetch->Done(); }, cutAt);
    std::vector<FetchResult> results = fetch->TakeResults();
    for (std::size_t i = 0; i < results.size(); ++i)
        g_debug("fetched %s: status %ld, %zu bytes%s%s", asked[i].c_str(), results[i].status, results[i].body.size(),
                results[i].failure == FetchFailure::None ? "" : ", failed: ", NameOf(results[i].failure));
    return results;
}

FetchResult FetchFile(const std::string& address) { return std::move(FetchFiles({address}).front()); }

GError* FetchFailureAsError(FetchFailure failure) {
    switch (failure) {
        case FetchFailure::NameNotFound: return g_error_new_literal(G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, "");
        case FetchFailure::Refused: return g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, "");
        case FetchFailure::Unreachable: return g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, "");
        case FetchFailure::TimedOut: return g_error_new_literal(G_IO_ERROR, G_IO_ERROR_TIMED_OUT, "");
        case FetchFailure::Insecure: return g_error_new_literal(G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, "");
        case FetchFailure::Closed:
        case FetchFailure::None:
        case FetchFailure::NotFetchable: break;
    }
    return g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, "");
}

}  // namespace vantelo
