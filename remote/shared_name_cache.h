#pragma once
// One cache of host names for every fetch of the process, whatever thread it
// runs on: a name is looked up once and its answer shared, until it is older
// than kNameCacheTime and is looked up again.
#include <curl/curl.h>

#include <chrono>

namespace vantelo {

// The system's resolver gives no time to live with an answer; a minute keeps
// a start's fetches to one look-up and follows a changed name soon enough.
inline constexpr std::chrono::seconds kNameCacheTime{60};

// Makes `easy` use the shared cache.
void UseSharedNameCache(CURL* easy);

}  // namespace vantelo
