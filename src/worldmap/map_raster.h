#pragma once
// Drawing the world outlines of a map region into an image.

#include <QImage>

#include <atomic>
#include <cstdint>

#include "worldmap/map_rect.h"
#include "worldmap/world_rings.h"

namespace ostrel {

struct MapColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 0;
};

inline constexpr MapColour MAP_FILL_COLOUR{0x2B, 0x31, 0x3A, 0x8A};
// Its alpha is scaled by the outline fade.
inline constexpr MapColour MAP_OUTLINE_COLOUR{0x7D, 0x87, 0x98, 0xA8};

// Rings smaller than this many pixels on both axes are not drawn.
inline constexpr float MAP_SMALLEST_RING_PX = 3.2f;
// Points closer than 0.7 px to the last kept point are dropped (the distance squared).
inline constexpr float MAP_THINNING_DISTANCE_SQUARED = 0.49f;
// Outline stroke width in image pixels.
inline constexpr float MAP_OUTLINE_WIDTH_PX = 1.8f;

// The alpha of the outlines for a region of that width: none while the region is wider than
// 1/1.4 of the world, rising to the colour's full alpha at a third of it.
int map_outline_alpha(float region_width, std::uint8_t colour_alpha);

// The built-in outlines of the region as a width x height (at least 1 x 1) image of
// premultiplied RGBA8 pixels: land filled even-odd, outlines faded in by the region's width.
// The empty image when no such image can be made.
// A render whose `stop` flag turns true part-way gives an unfinished image, to be thrown away.
QImage render_world_map(const MapRect& region, std::uint32_t width, std::uint32_t height, MapColour fill,
                        MapColour outline, const std::atomic<bool>* stop = nullptr);

// The same over any set of rings.
QImage render_map_rings(const WorldRings& rings, const MapRect& region, std::uint32_t width,
                        std::uint32_t height, MapColour fill, MapColour outline, const std::atomic<bool>* stop = nullptr);

}  // namespace ostrel
