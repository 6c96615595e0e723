#include "remote/content_fetch.h"

#include <curl/curl.h>
#include <glib.h>
#include <strings.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>

#include "base/out_of_memory.h"
#include "remote/body_reserve.h"
#include "remote/fetch_address.h"
#include "remote/fetch_failure.h"
#include "remote/fetch_options.h"
#include "remote/fetch_timeouts.h"
#include "remote/proxy_for.h"
#include "remote/shared_name_cache.h"

namespace vantelo {

using Clock = ContentFetch::Clock;

namespace {

// libcurl's process-wide state: opened by the first fetch, on the thread that
// asks (never on a fetch thread), and kept to the end of the process; a failed
// open is tried again by the next fetch.
bool OpenSharedInternetHandle() {
    static bool open = false;
    if (!open) open = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return open;
}

// The fetch threads of the whole process, so that the end of the program can
// ask them to stop.
struct FetchThreads {
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    std::atomic<bool> stopping = false;
};

FetchThreads& Threads() {
    static FetchThreads* threads = new FetchThreads();  // used by threads that may outlive main
    return *threads;
}

struct Slot {
    std::string address;
    ByteString body;
    std::optional<std::string> contentLength;  // of the response being read
    bool bodyStarted = false;
    bool responded = false;  // a status line came
    long status = 0;         // of the last status line
    bool ended = false;
    bool tooLarge = false;  // the body passed the limit: the rest was not read
    FetchFailure failure = FetchFailure::None;
    std::size_t memoryWanted = 0;  // a body that could not grow: the size it asked for
    Clock::time_point lastByte;
};

}  // namespace

struct ContentFetch::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Slot> slots;  // sized once: a fetch thread keeps its slot's address
    std::optional<Clock::time_point> cutAt;
    std::optional<std::size_t> bodyLimit;
    std::function<void()> ended;
    bool nameKnown = false;  // a connection was opened: the name is in the shared cache
    bool taken = false;      // the results were taken: the threads stop

    bool CutNow() const { return cutAt && Clock::now() >= *cutAt; }
    bool Over() const { return taken || CutNow() || Threads().stopping; }
};

namespace {

using Shared = ContentFetch::Shared;

struct Transfer {
    std::shared_ptr<Shared> shared;
    std::size_t index;
    Slot& slot() const { return shared->slots[index]; }
};

// "HTTP/1.1 404 Not Found" gives 404; 0 when the line has no number there.
long StatusOf(std::string_view line) {
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) return 0;
    long status = 0;
    for (std::size_t i = space + 1; i < line.size() && i < space + 4; ++i) {
        if (line[i] < '0' || line[i] > '9') return 0;
        status = status * 10 + (line[i] - '0');
    }
    return status;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* p) {
    auto* t = static_cast<Transfer*>(p);
    const std::size_t length = size * count;
    std::string_view line(data, length);
    std::lock_guard lock(t->shared->mutex);
    Slot& slot = t->slot();
    slot.lastByte = Clock::now();
    if (line.starts_with("HTTP/")) {
        slot.responded = true;
        slot.status = StatusOf(line);
        slot.contentLength.reset();  // a new response (after a redirect, say)
    } else if (!slot.contentLength && line.size() >= 15 && strncasecmp(line.data(), "Content-Length:", 15) == 0) {
        std::string_view value = line.substr(15);
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.remove_suffix(1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        slot.contentLength = std::string(value);
    }
    return length;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* p) {
    auto* t = static_cast<Transfer*>(p);
    const std::size_t length = size * count;
    std::lock_guard lock(t->shared->mutex);
    if (t->shared->taken) return 0;  // nobody wants the rest: ends the transfer
    Slot& slot = t->slot();
    if (!slot.bodyStarted) {  // the first bytes of the body
        slot.bodyStarted = true;
        const std::size_t reserve = BodyReserveFor(slot.contentLength);
        slot.body.Reserve(t->shared->bodyLimit ? std::min(reserve, *t->shared->bodyLimit + 1) : reserve);
    }
    if (const std::optional<std::size_t> limit = t->shared->bodyLimit; limit && slot.body.size() + length > *limit) {
        // One byte past the limit tells the caller the body was larger; the rest is not read.
        slot.tooLarge = slot.body.TryAppend(data, *limit + 1 - slot.body.size(), &slot.memoryWanted);
        return 0;
    }
    if (!slot.body.TryAppend(data, length, &slot.memoryWanted)) return 0;
    slot.lastByte = Clock::now();
    return length;
}

int OnProgress(void* p, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(p);
    std::lock_guard lock(t->shared->mutex);
    const bool stalled = Clock::now() - t->slot().lastByte > kStallTimeout;
    return stalled || t->shared->Over() ? 1 : 0;  // non-zero ends the fetch
}

// The socket of a connection about to be opened: the name has been looked up
// by now, so the other fetches may start and find it in the shared cache.
curl_socket_t OnOpenSocket(void* p, curlsocktype, curl_sockaddr* address) {
    auto* t = static_cast<Transfer*>(p);
    {
        std::lock_guard lock(t->shared->mutex);
        t->shared->nameKnown = true;
    }
    t->shared->changed.notify_all();
    // Not inherited by the programs the launcher starts (the default browser).
    return socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// Called once the connection is open (after the TLS handshake), before the
// request goes out: the request waits for the response before it to end.
int OnConnected(void* p, char*, char*, int, int) {
    auto* t = static_cast<Transfer*>(p);
    Shared& shared = *t->shared;
    std::unique_lock lock(shared.mutex);
    const auto previousEnded = [&] { return t->index == 0 || shared.slots[t->index - 1].ended; };
    while (!previousEnded() && !shared.Over()) {
        // Woken by the end of the fetch before, and now and then to see the time.
        shared.changed.wait_for(lock, std::chrono::milliseconds(100));
    }
    if (shared.Over()) return CURL_PREREQFUNC_ABORT;
    t->slot().lastByte = Clock::now();  // the wait was no stall of this server's
    return CURL_PREREQFUNC_OK;
}

void Fetch(Transfer& t, CURLU* url) {
    Shared& shared = *t.shared;
    {
        // Only the first fetch looks the name up; the others wait for its
        // answer and take it from the shared cache.
        std::unique_lock lock(shared.mutex);
        while (t.index > 0 && !shared.nameKnown && !shared.slots[0].ended && !shared.Over())
            shared.changed.wait_for(lock, std::chrono::milliseconds(100));
        if (shared.Over()) {
            t.slot().failure = FetchFailure::TimedOut;
            return;
        }
        t.slot().lastByte = Clock::now();
    }
    struct EasyDeleter {
        void operator()(CURL* c) const { curl_easy_cleanup(c); }
    };
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) {
        t.slot().failure = FetchFailure::Closed;
        return;
    }
    CURL* c = easy.get();
    curl_easy_setopt(c, CURLOPT_CURLU, url);
    SetFetchOptions(c);
    UseDesktopProxy(c, url);
    UseSharedNameCache(c);
    // Its end does not wait for a name look-up still running (a resolver that
    // does not answer): that finishes on its own.
    curl_easy_setopt(c, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, OnOpenSocket);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, &t);
    curl_easy_setopt(c, CURLOPT_PREREQFUNCTION, OnConnected);
    curl_easy_setopt(c, CURLOPT_PREREQDATA, &t);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);

    const CURLcode code = curl_easy_perform(c);  // whatever it says, the bytes so far are the body
    std::lock_guard lock(shared.mutex);
    t.slot().failure = FailureOf(code, c, t.slot().responded);
}

void RunFetch(std::shared_ptr<Shared> shared, std::size_t index, ParsedAddress url) {
    Transfer transfer{shared, index};
    Fetch(transfer, url.get());
    std::function<void()> ended;
    {
        std::lock_guard lock(shared->mutex);
        Slot& slot = transfer.slot();
        slot.ended = true;
        slot.body.ShrinkToFit();  // a Content-Length larger than the body reserved too much
        if (!shared->taken) ended = shared->ended;
    }
    shared->changed.notify_all();
    if (ended) ended();
    FetchThreads& threads = Threads();
    {
        std::lock_guard lock(threads.mutex);
        --threads.running;
    }
    threads.changed.notify_all();
}

}  // namespace

std::unique_ptr<ContentFetch> ContentFetch::Start(std::vector<std::string> addresses,
                                                  std::optional<Clock::time_point> cutAt, std::function<void()> ended,
                                                  std::optional<std::size_t> bodyLimit) {
    auto shared = std::make_shared<Shared>();
    shared->slots.resize(addresses.size());
    shared->cutAt = cutAt;
    shared->bodyLimit = bodyLimit;
    shared->ended = std::move(ended);
    const bool ready = OpenSharedInternetHandle();
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        Slot& slot = shared->slots[i];
        slot.address = std::move(addresses[i]);
        ParsedAddress url(curl_url());
        if (!url || !ParseFetchAddress(slot.address.c_str(), url.get()) || !ready) {
            slot.ended = true;  // nothing goes on the network
            slot.failure = FetchFailure::NotFetchable;
            continue;
        }
        FetchThreads& threads = Threads();
        {
            std::lock_guard lock(threads.mutex);
            ++threads.running;
        }
        try {
            std::thread(RunFetch, shared, i, std::move(url)).detach();
        } catch (const std::system_error&) {
            std::lock_guard lock(threads.mutex);
            --threads.running;
            slot.ended = true;
            slot.failure = FetchFailure::Closed;
        }
    }
    return std::unique_ptr<ContentFetch>(new ContentFetch(std::move(shared)));
}

ContentFetch::~ContentFetch() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->taken = true;
    }
    shared_->changed.notify_all();
}

bool ContentFetch::Done() const {
    std::lock_guard lock(shared_->mutex);
    if (shared_->CutNow()) return true;
    for (const Slot& slot : shared_->slots)
        if (!slot.ended) return false;
    return true;
}

std::vector<FetchResult> ContentFetch::TakeResults() {
    std::vector<FetchResult> results(shared_->slots.size());
    std::size_t memoryWanted = 0;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->taken = true;
        for (std::size_t i = 0; i < results.size(); ++i) {
            Slot& slot = shared_->slots[i];
            results[i].body = std::move(slot.body);
            results[i].failure = slot.ended       ? slot.failure
                                 : slot.responded ? FetchFailure::None
                                                  : FetchFailure::TimedOut;
            results[i].status = slot.status;
            results[i].tooLarge = slot.tooLarge;
            if (slot.memoryWanted) memoryWanted = slot.memoryWanted;
            g_debug("fetched %s: status %ld, %zu bytes%s%s%s", slot.address.c_str(), results[i].status,
                    results[i].body.size(), slot.tooLarge ? ", over the limit" : "",
                    results[i].failure == FetchFailure::None ? "" : ", failed: ", NameOf(results[i].failure));
        }
    }
    shared_->changed.notify_all();
    if (memoryWanted) {
        results.clear();  // give the memory back before the error box needs some
        OutOfMemory(memoryWanted);
    }
    return results;
}

bool EndFetchThreads(std::chrono::milliseconds wait) {
    FetchThreads& threads = Threads();
    std::unique_lock lock(threads.mutex);
    threads.stopping = true;
    return threads.changed.wait_for(lock, wait, [&] { return threads.running == 0; });
}

}  // namespace vantelo
