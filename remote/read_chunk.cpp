#include "remote/read_chunk.h"

#include "remote/content_length.h"

namespace vantelo {

std::size_t ReadChunkFor(std::optional<std::string_view> value) {
    const std::size_t length = ContentLengthValue(value, MaxReadChunk);
    if (length == 0) return DefaultReadChunk;
    return length + 1 > MaxReadChunk ? MaxReadChunk : length + 1;
}

}  // namespace vantelo
