#include "app/window_fetch.h"

#include <memory>

#include "remote/content_fetch.h"
#include "remote/web_page_body.h"
#include "window/fetch_wait.h"

namespace vantelo {

std::vector<FetchResult> FetchFiles(std::vector<std::string> addresses, std::size_t limit,
                                    std::optional<std::chrono::steady_clock::time_point> cutAt) {
    std::unique_ptr<ContentFetch> fetch = ContentFetch::Start(std::move(addresses), cutAt, WakeFetchWait, limit);
    WaitForFetch([&fetch] { return fetch->Done(); }, cutAt);
    std::vector<FetchResult> results = fetch->TakeResults();
    for (FetchResult& result : results)
        if (result.tooLarge) result.body.Release();  // not the file: nothing of it is shown or opened
    return results;
}

FetchResult FetchFile(const std::string& address, std::size_t limit) {
    return std::move(FetchFiles({address}, limit).front());
}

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

bool CameAsWebPage(const FetchResult& result) {
    return result.failure == FetchFailure::None && IsWebPageBody(result.body.data(), result.body.size());
}

GError* WebPageAnswerAsError() { return g_error_new_literal(G_IO_ERROR, G_IO_ERROR_INVALID_DATA, ""); }

}  // namespace vantelo
