#pragma once
// One HTTP GET of one address, its body as a byte string. Never reports an
// error: a fetch that cannot be made gives the empty byte string, a failed read
// the bytes received before it. Blocks the calling (UI) thread until done.
#include "app/memory_blocks.h"

namespace vantelo {

inline constexpr const char* kAgentString = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";

ByteString HttpReadFile(const char* url);

}  // namespace vantelo
