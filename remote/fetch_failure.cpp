#include "remote/fetch_failure.h"

#include <cerrno>

namespace vantelo {

FetchFailure FailureOf(CURLcode code, CURL* easy, bool responded) {
    if (responded || code == CURLE_OK) return FetchFailure::None;
    switch (code) {
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT: return FetchFailure::NotFetchable;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return FetchFailure::NameNotFound;
        case CURLE_COULDNT_CONNECT: {
            long error = 0;
            curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &error);
            return error == ECONNREFUSED ? FetchFailure::Refused : FetchFailure::Unreachable;
        }
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_ABORTED_BY_CALLBACK: return FetchFailure::TimedOut;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS: return FetchFailure::Insecure;
        default: return FetchFailure::Closed;
    }
}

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

}  // namespace vantelo
