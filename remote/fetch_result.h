#pragma once
// What one fetch of a content file gave: its body (the bytes that came, as
// the launcher has always taken them) and, when no response came at all, why;
// or that the body passed the limit the fetch was given.
#include "base/memory_blocks.h"

namespace vantelo {

enum class FetchFailure {
    None,          // a response came (any status); its body is the result
    NotFetchable,  // not an address a request may be made of: nothing was sent
    NameNotFound,  // the host name does not resolve
    Refused,       // the host refused the connection
    Unreachable,   // no route to the host, or no network
    TimedOut,      // no connection, or no response, in time (the start-up's time included)
    Closed,        // the connection ended before a response
    Insecure,      // a secure connection could not be made
};

struct FetchResult {
    ByteString body;
    FetchFailure failure = FetchFailure::None;
    long status = 0;  // the status of the last response (after redirects); 0 when none came
    // The body passed the fetch's limit: the rest was not read, and the body
    // holds the limit's bytes and one more, which are not the file.
    bool tooLarge = false;
};

// Whether the fetch failed for the network, so that the same fetch may well
// work later; a refused address, or a response of any status, is no such failure.
inline bool FailedForTheNetwork(FetchFailure failure) {
    return failure != FetchFailure::None && failure != FetchFailure::NotFetchable;
}

}  // namespace vantelo
