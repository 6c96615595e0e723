#include "remote/shared_name_cache.h"

#include <mutex>

namespace vantelo {
namespace {

struct NameCache {
    CURLSH* share = nullptr;
    std::mutex locks[CURL_LOCK_DATA_LAST];
};

void Lock(CURL*, curl_lock_data data, curl_lock_access, void* p) { static_cast<NameCache*>(p)->locks[data].lock(); }

void Unlock(CURL*, curl_lock_data data, void* p) { static_cast<NameCache*>(p)->locks[data].unlock(); }

// Made once and kept to the end of the process: fetch threads that outlive
// the window may still be using it at exit.
NameCache& Cache() {
    static NameCache* cache = [] {
        auto* made = new NameCache();
        made->share = curl_share_init();
        if (made->share) {
            curl_share_setopt(made->share, CURLSHOPT_LOCKFUNC, Lock);
            curl_share_setopt(made->share, CURLSHOPT_UNLOCKFUNC, Unlock);
            curl_share_setopt(made->share, CURLSHOPT_USERDATA, made);
            curl_share_setopt(made->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        }
        return made;
    }();
    return *cache;
}

}  // namespace

void UseSharedNameCache(CURL* easy) {
    if (CURLSH* share = Cache().share) curl_easy_setopt(easy, CURLOPT_SHARE, share);
    curl_easy_setopt(easy, CURLOPT_DNS_CACHE_TIMEOUT, static_cast<long>(kNameCacheTime.count()));
}

}  // namespace vantelo
