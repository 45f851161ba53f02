#pragma once
// Rectangles in unit map coordinates (the world is 0 to 1 on both axes) and the widening of a
// view into the region that is rendered for it.

namespace ostrel {

struct MapRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

// The rendered region is this many times as wide as the view, capped at the whole world.
inline constexpr float MAP_RENDER_MARGIN = 1.7f;

// A rectangle that can be drawn: every value finite, width and height above 0.
bool map_rect_is_usable(const MapRect& rect);

// The view widened by the factor (at least 1) up to the world's width, keeping its shape,
// centred on the view and kept inside the world; a region taller than the world is centred on
// it vertically. An unusable view comes back unchanged.
MapRect expand_render_rect(const MapRect& view, float factor);

}  // namespace ostrel
