#include "common/secret.h"

#include <cstring>
#include <utility>

namespace ostrel {

namespace {

// Called through a volatile pointer, the compiler cannot know what the call does, so it never
// leaves it out as a write to bytes that are not read again; it stays as fast as memset.
void* (*const volatile zero_memory)(void*, int, std::size_t) = [](void* data, int value, std::size_t size) {
    return std::memset(data, value, size);
};

}  // namespace

void wipe_bytes(void* data, std::size_t size) {
    if (size > 0) zero_memory(data, 0, size);
}

// Growing to the capacity zeroes what lies past the end (a short text's inner buffer keeps its
// old bytes after a move), then the whole buffer is overwritten.
void Secret::wipe(std::string& text) {
    text.resize(text.capacity());
    wipe_bytes(text.data(), text.size());
    text.clear();
}

Secret::Secret(std::string text) : text_(std::move(text)) { wipe(text); }

Secret::Secret(Secret&& other) noexcept : text_(std::move(other.text_)) { wipe(other.text_); }

Secret& Secret::operator=(Secret&& other) noexcept {
    if (this != &other) {
        wipe(text_);
        text_ = std::move(other.text_);
        wipe(other.text_);
    }
    return *this;
}

Secret::~Secret() { wipe(text_); }

}  // namespace ostrel
