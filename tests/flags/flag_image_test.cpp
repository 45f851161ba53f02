/*
 * Checks the step from raw flag bitmaps to QImage: the pixels arrive unchanged, repeated requests
 * share one image, and a key without a flag gives a null image. The tests all compare against
 * flag_bitmap through one helper.
 */
#include "flags/flag_image.h"

#include <gtest/gtest.h>

#include <cstring>

#include "flags/flag_codes.h"

namespace ostrel {
namespace {

// Size and format are checked first, because memcmp would otherwise read beyond the rows of a
// smaller image. Going row by row avoids assuming that QImage stores its rows without gaps.
bool holds_bitmap(const QImage& image, std::size_t index) {
    const auto bitmap = flag_bitmap(index);
    if (image.size() != QSize(FLAG_WIDTH, FLAG_HEIGHT) || image.format() != QImage::Format_RGBA8888) return false;
    for (int row = 0; row < FLAG_HEIGHT; ++row) {
        if (std::memcmp(image.constScanLine(row), bitmap.data() + std::size_t(row) * FLAG_WIDTH * 4, FLAG_WIDTH * 4) != 0) {
            return false;
        }
    }
    return true;
}

TEST(FlagPixels, CopiesTheBitmapUnchanged) {
    // The first and last flags test the ends of the atlas, and "np" has transparent pixels.
    for (std::size_t index : {std::size_t{0}, *flag_index("np"), FLAG_COUNT - 1}) {
        EXPECT_TRUE(holds_bitmap(flag_pixels(index), index)) << index;
    }
}

TEST(FlagImage, BuildsEachImageOnceAndSharesIt) {
    const std::size_t de = *flag_index("de");
    const QImage first = flag_image(de);
    const QImage second = flag_image(de);
    EXPECT_TRUE(holds_bitmap(first, de));
    EXPECT_EQ(first.cacheKey(), second.cacheKey());
    // constBits is needed here, since bits() would detach a shared image and give it a copy of its
    // own.
    EXPECT_EQ(first.constBits(), second.constBits());  // the same pixel data, not a copy
    EXPECT_NE(flag_image(*flag_index("ch")).cacheKey(), first.cacheKey());
}

TEST(FlagForCode, GivesTheFlagOfAGroupKeyOrANullImage) {
    EXPECT_TRUE(holds_bitmap(flag_for_code(" DE "), *flag_index("de")));
    EXPECT_TRUE(flag_exists("de"));
    for (const char* key : {"gb-sct", "arab", "", "sao paulo"}) {
        EXPECT_TRUE(flag_for_code(key).isNull()) << key;
        EXPECT_FALSE(flag_exists(key)) << key;
    }
}

}  // namespace
}  // namespace ostrel
