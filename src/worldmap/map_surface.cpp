#include "worldmap/map_surface.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <utility>

namespace ostrel {
namespace {

struct Block {
    void* memory = nullptr;
    std::size_t bytes = 0;
};

// One block of released pixel memory. An image gives its block back only when its last copy
// is gone (QImage's cleanup function), so memory handed out is never written again while
// anyone can still see it. The cleanup can run on any thread that held the last copy (the
// scene graph's, for instance), hence the lock.
class SpareMemory {
public:
    // A block of at least `bytes`: the spare one when it is large enough, else a new one.
    void* take(std::size_t bytes) {
        Block block;
        {
            const std::lock_guard lock(mutex_);
            if (spare_.bytes >= bytes) block = std::exchange(spare_, Block{});
        }
        if (block.memory == nullptr) return allocate(bytes);
        return block.memory;
    }

    // Keeps the larger of the spare block and the given one; frees the other.
    void give_back(void* memory) {
        Block block{memory, size_of(memory)};
        {
            const std::lock_guard lock(mutex_);
            if (block.bytes > spare_.bytes) std::swap(block, spare_);
        }
        release(block.memory);
    }

private:
    // Each block starts with its size, so the cleanup function needs only the pixel address.
    static constexpr std::size_t HEADER = 64;  // keeps the pixels as aligned as malloc's

    static void* allocate(std::size_t bytes) {
        if (bytes > std::numeric_limits<std::size_t>::max() - HEADER) return nullptr;
        // A fresh zeroed block comes untouched from the system.
        auto* raw = static_cast<unsigned char*>(std::calloc(bytes + HEADER, 1));
        if (raw == nullptr) return nullptr;
        std::memcpy(raw, &bytes, sizeof bytes);
        return raw + HEADER;
    }
    static std::size_t size_of(void* memory) {
        std::size_t bytes = 0;
        std::memcpy(&bytes, static_cast<unsigned char*>(memory) - HEADER, sizeof bytes);
        return bytes;
    }
    static void release(void* memory) {
        if (memory != nullptr) std::free(static_cast<unsigned char*>(memory) - HEADER);
    }

    std::mutex mutex_;
    Block spare_;
};

// Never destroyed: images may be released after static destruction has begun.
SpareMemory& spare_memory() {
    static auto* memory = new SpareMemory;
    return *memory;
}

}  // namespace

QImage uncleared_surface(int width, int height) {
    if (width < 1 || height < 1) return QImage();
    constexpr std::size_t bytes_per_pixel = 4;
    const std::size_t bytes_per_line = static_cast<std::size_t>(width) * bytes_per_pixel;
    if (bytes_per_line > static_cast<std::size_t>(std::numeric_limits<qsizetype>::max()) / static_cast<std::size_t>(height)) {
        return QImage();
    }
    void* pixels = spare_memory().take(bytes_per_line * static_cast<std::size_t>(height));
    if (pixels == nullptr) return QImage();
    return QImage(static_cast<uchar*>(pixels), width, height, static_cast<qsizetype>(bytes_per_line),
                  QImage::Format_RGBA8888_Premultiplied, [](void* memory) { spare_memory().give_back(memory); },
                  pixels);
}

}  // namespace ostrel
