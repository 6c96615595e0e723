#pragma once
// One HTTP GET of one address, its body as a byte string, on the calling
// thread. Never reports an error: a fetch that cannot be made gives the empty
// byte string, a failed read the bytes received before it. The window does not
// use it (its fetches keep the main loop going: remote/content_fetch.h); the
// tests and tools do.
#include "base/memory_blocks.h"

namespace vantelo {

ByteString HttpReadFile(const char* url);

}  // namespace vantelo
