/*
 * Resolves a key to a flag index, then serves the image from a cache that copies each bitmap out
 * of the atlas at most once.
 */
#include "flags/flag_image.h"

#include <QHash>

#include <cstring>

#include "flags/flag_codes.h"

namespace ostrel {

QImage flag_pixels(std::size_t index) {
    const auto bitmap = flag_bitmap(index);
    QImage image(FLAG_WIDTH, FLAG_HEIGHT, QImage::Format_RGBA8888);
    for (int row = 0; row < FLAG_HEIGHT; ++row) {
        // Copying by row follows QImage's own row addresses, and the image owns its pixels.
        std::memcpy(image.scanLine(row), bitmap.data() + std::size_t(row) * FLAG_WIDTH * 4, std::size_t(FLAG_WIDTH) * 4);
    }
    return image;
}

QImage flag_image(std::size_t index) {
    // Filled on first use, never emptied: at most FLAG_COUNT images for the life of the process.
    static QHash<std::size_t, QImage> cache;
    auto found = cache.constFind(index);
    if (found == cache.constEnd()) found = cache.insert(index, flag_pixels(index));
    // QImage shares its data implicitly, so this copy is cheap and a caller's edits leave the
    // cached image unchanged.
    return found.value();
}

QImage flag_for_code(std::string_view key) {
    const auto index = flag_index(key);
    return index ? flag_image(*index) : QImage();
}

bool flag_exists(std::string_view key) { return flag_index(key).has_value(); }

}  // namespace ostrel
