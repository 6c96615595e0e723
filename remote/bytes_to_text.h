#pragma once
#include "base/memory_blocks.h"

namespace vantelo {
// The bytes before the first zero byte, copied unchanged; no conversion, no trimming.
Text BytesToText(const ByteString& bytes);
}  // namespace vantelo
