#include "remote/http_read_file.h"

#include <condition_variable>
#include <memory>
#include <mutex>

#include "remote/content_fetch.h"

namespace vantelo {

ByteString HttpReadFile(const char* url, std::size_t limit) {
    struct Wait {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
    };
    auto wait = std::make_shared<Wait>();  // the fetch thread may call after we have gone
    std::unique_ptr<ContentFetch> fetch = ContentFetch::Start(
        {url ? url : ""}, std::nullopt,
        [wait] {
            std::lock_guard lock(wait->mutex);
            wait->done = true;
            wait->ended.notify_all();
        },
        limit);
    {
        std::unique_lock lock(wait->mutex);
        while (!fetch->Done()) wait->ended.wait_for(lock, std::chrono::milliseconds(50), [&] { return wait->done; });
    }
    FetchResult result = std::move(fetch->TakeResults().front());
    if (result.tooLarge) result.body.Release();
    return std::move(result.body);
}

}  // namespace vantelo
