#pragma once
// The eleven content files read from a base: an http or https content base
// address, fetched exactly as the launcher fetches them, or a folder laid out
// as it will be published.
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "base/memory_blocks.h"
#include "remote/content_addresses.h"
#include "remote/fetch_result.h"

namespace vantelo {

// The most the check reads of a file: the launcher's own limit for its kind
// (remote/content_addresses.h).
std::size_t ReadLimitOf(const ContentFile& file);

struct ReadFile {
    const ContentFile* file = nullptr;
    ByteString bytes;       // the body, whatever its status, at most its read limit
    bool tooLarge = false;  // the file is larger than its read limit: the rest was not read
    bool found = false;     // status 200, or the file is in the folder
    long status = 0;        // the server's status; 0 from a folder, or when none came
    FetchFailure failure = FetchFailure::None;
    // How long its fetch took, from its request to its end; 0 from a folder.
    std::chrono::milliseconds took{0};
};

struct ContentSet {
    std::string base;  // as given, without a trailing "/"
    bool fromServer = false;
    std::string unreadable;       // why nothing could be read; empty when the set was read
    std::vector<ReadFile> files;  // in the order of ContentFiles()
};

ContentSet ReadContentSet(const std::string& base);

}  // namespace vantelo
