#include "checker/content_set.h"

#include <glib.h>

#include <condition_variable>
#include <memory>
#include <mutex>

#include "base/web_scheme.h"
#include "remote/content_fetch.h"

namespace vantelo {
namespace {

// All eleven from the server in the launcher's order, one request after
// another, as its fetch makes them.
void ReadFromServer(ContentSet& set) {
    std::vector<std::string> addresses;
    for (const ContentFile& file : ContentFiles()) addresses.push_back(set.base + file.path);
    struct Wait {
        std::mutex mutex;
        std::condition_variable ended;
    };
    auto wait = std::make_shared<Wait>();
    std::unique_ptr<ContentFetch> fetch = ContentFetch::Start(std::move(addresses), std::nullopt, [wait] {
        std::lock_guard lock(wait->mutex);
        wait->ended.notify_all();
    });
    {
        std::unique_lock lock(wait->mutex);
        while (!fetch->Done()) wait->ended.wait_for(lock, std::chrono::milliseconds(50));
    }
    std::vector<FetchResult> results = fetch->TakeResults();
    bool anyResponse = false;
    for (std::size_t i = 0; i < results.size(); ++i) {
        ReadFile& read = set.files[i];
        read.bytes = std::move(results[i].body);
        read.status = results[i].status;
        read.failure = results[i].failure;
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
        gchar* contents = nullptr;
        gsize length = 0;
        if (g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR) &&
            g_file_get_contents(path.c_str(), &contents, &length, nullptr)) {
            read.bytes = ByteString(contents, length);
            read.found = true;
        }
        g_free(contents);
    }
}

}  // namespace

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
