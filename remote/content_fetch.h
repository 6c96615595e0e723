#pragma once
// Content files fetched on threads of their own, so that the thread that asked
// for them goes on (the UI thread keeps its main loop running meanwhile).
//
// The files are asked for in the order given, one request after another, each
// on a connection of its own, and each request is sent only once the response
// before it has ended: the server sees exactly what one fetch after another
// would send it. What the order leaves free is done at once: the host name is
// looked up once, and every connection (TLS included) is opened at the start,
// so that a distant server costs one round trip a file and not two.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "remote/fetch_result.h"

namespace vantelo {

class ContentFetch {
public:
    using Clock = std::chrono::steady_clock;

    // Starts the fetches. `ended` is called on a fetch thread each time one
    // file has ended (to wake the thread that waits). Whatever has not ended
    // by `cutAt` ends then, with the bytes so far and, when no response had
    // come, a time-out. A body that passes `bodyLimit` bytes ends there, with
    // one byte more than the limit and `tooLarge` set: no more is read or kept
    // (the launcher gives each file its kind's limit, remote/content_addresses.h;
    // the staff's checker the same).
    static std::unique_ptr<ContentFetch> Start(std::vector<std::string> addresses,
                                               std::optional<Clock::time_point> cutAt, std::function<void()> ended,
                                               std::optional<std::size_t> bodyLimit = std::nullopt);
    ~ContentFetch();  // lets the threads go; whatever they still do is thrown away

    // Whether every file has ended, or the time to cut has come.
    bool Done() const;
    // The results in the order of the addresses; what has not ended yet ends
    // now as if cut. A body for which memory could not be had ends the
    // program here, on the thread that asked, through the out-of-memory handler.
    std::vector<FetchResult> TakeResults();

    struct Shared;

private:
    explicit ContentFetch(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    std::shared_ptr<Shared> shared_;
};

// Fetch threads still running (a server that never answers keeps one for up to
// a minute): asks them to end and waits for them, at most `wait`. Whether
// none is left.
bool EndFetchThreads(std::chrono::milliseconds wait);

}  // namespace vantelo
