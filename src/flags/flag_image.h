#pragma once
// The flags as UI images. UI thread only: the image cache is not shared.

#include <QImage>

#include <cstddef>
#include <string_view>

namespace ostrel {

// A new 32 x 24 straight-alpha RGBA8 image holding the bitmap of a flag index.
QImage flag_pixels(std::size_t index);

// The image of a flag index, made on the first request and then handed out from the cache.
QImage flag_image(std::size_t index);

// The flag of a group key, or a null image when the key is no flag code.
QImage flag_for_code(std::string_view key);

// Whether a group key is a flag code.
bool flag_exists(std::string_view key);

}  // namespace ostrel
