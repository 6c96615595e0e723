#include "checker/content_set.h"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>

#include "base/web_scheme.h"
#include "remote/content_fetch.h"

namespace vantelo {
namespace {

// One file as the launcher fetches it, waited for here.
FetchResult Fetch(const std::string& address, std::size_t limit) {
    struct Wait {
        std::mutex mutex;
        std::condition_variable ended;
    };
    auto wait = std::make_shared<Wait>();
    std::unique_ptr<ContentFetch> fetch = ContentFetch::Start(
        {address}, std::nullopt,
        [wait] {
            std::lock_guard lock(wait->mutex);
            wait->ended.notify_all();
        },
        limit);
    {
        std::unique_lock lock(wait->mutex);
        while (!fetch->Done()) wait->ended.wait_for(lock, std::chrono::milliseconds(50));
    }
    return std::move(fetch->TakeResults().front());
}

// All eleven from the server in the launcher's order, one request after
// another, as its fetches make them; each fetch's time-outs run from its own
// start, as a click's do, not from the first file's.
void ReadFromServer(ContentSet& set) {
    bool anyResponse = false;
    for (ReadFile& read : set.files) {
        const std::size_t limit = ReadLimitOf(*read.file);
        const auto start = std::chrono::steady_clock::now();
        FetchResult result = Fetch(set.base + read.file->path, limit);
        read.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        read.tooLarge = result.body.size() > limit;
        read.bytes = read.tooLarge ? ByteString(result.body.data(), limit) : std::move(result.body);
        read.status = result.status;
        read.failure = result.failure;
        read.found = read.failure == FetchFailure::None && read.status == 200;
        anyResponse = anyResponse || read.failure == FetchFailure::None;
    }
    if (!anyResponse) set.unreadable = "no file could be fetched from " + set.base;
}

void ReadFromFolder(ContentSet& set) {
    if (!g_file_test(set.base.c_str(), G_FILE_TEST_IS_DIR)) {
        set.unreadable = set.base + " is not a folder";
        return;
    }
    for (ReadFile& read : set.files) {
        const std::string path = set.base + read.file->path;
        if (!g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) continue;
        std::ifstream in(path, std::ios::binary);
        if (!in) continue;
        const std::size_t limit = ReadLimitOf(*read.file);
        std::string bytes(limit + 1, '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        bytes.resize(static_cast<std::size_t>(in.gcount()));
        read.tooLarge = bytes.size() > limit;
        read.bytes = ByteString(bytes.data(), std::min(bytes.size(), limit));
        read.found = true;
    }
}

}  // namespace

std::size_t ReadLimitOf(const ContentFile& file) {
    return file.kind == ContentFileKind::Caption ? kCaptionLimit : kAddressLimit;
}

ContentSet ReadContentSet(const std::string& base) {
    ContentSet set;
    set.base = base;
    while (set.base.size() > 1 && set.base.back() == '/') set.base.pop_back();
    for (const ContentFile& file : ContentFiles()) {
        ReadFile read;
        read.file = &file;
        set.files.push_back(std::move(read));
    }
    const std::string scheme = SchemeOf(set.base);
    set.fromServer = IsWebScheme(scheme);
    if (set.fromServer) {
        ReadFromServer(set);
    } else if (!scheme.empty() && scheme.size() > 1) {  // "C:" is no scheme of the web, and no folder here either
        set.unreadable = set.base + " is neither an http or https address nor a folder";
    } else {
        ReadFromFolder(set);
    }
    return set;
}

}  // namespace vantelo
