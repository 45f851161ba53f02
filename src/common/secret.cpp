#include "common/secret.h"

#include <utility>

namespace ostrel {

void wipe_bytes(void* data, std::size_t size) {
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = 0;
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
