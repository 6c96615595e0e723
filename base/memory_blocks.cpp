#include "base/memory_blocks.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/out_of_memory.h"

namespace vantelo {
namespace {

// Slack left alone by ShrinkToFit: not worth a reallocation.
constexpr std::size_t kShrinkSlack = std::size_t{1} << 20;

}  // namespace

void* AllocateBlock(std::size_t size) {
    if (size == 0) return nullptr;
    void* block = std::malloc(size);
    if (!block) OutOfMemory(size);
    return block;
}

void* ResizeBlock(void* block, std::size_t size) {
    void* grown = std::realloc(block, size);
    if (!grown && size > 0) {
        std::free(block);  // give the memory back before the error box needs some
        OutOfMemory(size);
    }
    return grown;
}

void ReleaseBlock(void* block) { std::free(block); }

ByteString::ByteString(const void* bytes, std::size_t size) { Append(bytes, size); }

ByteString& ByteString::operator=(ByteString&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

void ByteString::Append(const void* bytes, std::size_t count) {
    std::size_t wanted = 0;
    if (!TryAppend(bytes, count, &wanted)) {
        Release();  // give the memory back before the error box needs some
        OutOfMemory(wanted);
    }
}

bool ByteString::TryAppend(const void* bytes, std::size_t count, std::size_t* wanted) {
    if (count == 0) return true;
    if (count > capacity_ - size_) {
        const std::size_t needed = size_ + count;
        if (needed < size_) {  // the size itself overflowed
            *wanted = SIZE_MAX;
            return false;
        }
        std::size_t capacity = capacity_ ? capacity_ : 256;
        while (capacity < needed) capacity = capacity > SIZE_MAX / 2 ? needed : capacity * 2;
        void* grown = std::realloc(data_, capacity);
        if (!grown) {
            *wanted = capacity;
            return false;
        }
        data_ = static_cast<char*>(grown);
        capacity_ = capacity;
    }
    std::memcpy(data_ + size_, bytes, count);
    size_ += count;
    return true;
}

void ByteString::Reserve(std::size_t capacity) {
    if (capacity <= capacity_) return;
    void* grown = std::realloc(data_, capacity);
    if (!grown) return;  // the old block is untouched and still ours
    data_ = static_cast<char*>(grown);
    capacity_ = capacity;
}

void ByteString::ShrinkToFit() {
    if (size_ == 0) {
        Release();  // the empty byte string holds no storage
        return;
    }
    if (capacity_ - size_ <= kShrinkSlack) return;
    if (void* shrunk = std::realloc(data_, size_)) {
        data_ = static_cast<char*>(shrunk);
        capacity_ = size_;
    }
}

void ByteString::Release() {
    ReleaseBlock(std::exchange(data_, nullptr));
    size_ = capacity_ = 0;
}

Text::Text(const char* bytes, std::size_t length) {
    if (length == 0) return;
    data_ = static_cast<char*>(AllocateBlock(length + 1));
    std::memcpy(data_, bytes, length);
    data_[length] = '\0';
    length_ = length;
}

Text Text::FromCString(const char* chars) { return chars ? Text(chars, std::strlen(chars)) : Text(); }

Text& Text::operator=(Text&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        length_ = std::exchange(other.length_, 0);
    }
    return *this;
}

void Text::Release() {
    ReleaseBlock(std::exchange(data_, nullptr));
    length_ = 0;
}

}  // namespace vantelo
