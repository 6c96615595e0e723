#pragma once
// One HTTP GET of one address, its body as a byte string. Never reports an
// error: a fetch that cannot be made gives the empty byte string, a failed read
// the bytes received before it. Blocks the calling (UI) thread until done.
#include "base/memory_blocks.h"

namespace vantelo {

ByteString HttpReadFile(const char* url);

}  // namespace vantelo
