#pragma once
// One HTTP GET of one address, its body as a byte string, on the calling
// thread. Never reports an error: a fetch that cannot be made gives the empty
// byte string, a failed read the bytes received before it, and a body larger
// than `limit` bytes the empty byte string too (no more than one byte past the
// limit is read). The window does not use it (its fetches keep the main loop
// going: remote/content_fetch.h); the tests and tools do, with the limit of the
// file they read (remote/content_addresses.h).
#include <cstddef>

#include "base/memory_blocks.h"

namespace vantelo {

ByteString HttpReadFile(const char* url, std::size_t limit);

}  // namespace vantelo
