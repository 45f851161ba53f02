/*
 * Checks that a view can be drawn and widens it into the region to render, shifting that region
 * rather than cutting it where it would cross the world's edge.
 */
#include "worldmap/map_rect.h"

#include <cmath>

namespace ostrel {

bool map_rect_is_usable(const MapRect& rect) {
    return std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) &&
           std::isfinite(rect.height) && rect.width > 0 && rect.height > 0;
}

MapRect expand_render_rect(const MapRect& view, float factor) {
    if (!map_rect_is_usable(view)) return view;
    const float width = std::fmax(view.width, std::fmin(std::fmax(factor, 1.0f) * view.width, 1.0f));
    const float height = width / view.width * view.height;
    // With factor 1.7 a view at x 0.9 and 0.1 wide becomes 0.17 wide and starts at 0.83, not
    // 0.865.
    const float x = std::fmin(std::fmax(1.0f - width, 0.0f), std::fmax(0.0f, view.x - (width - view.width) / 2));
    const float y = height >= 1.0f
                        ? (1.0f - height) / 2
                        : std::fmin(std::fmax(0.0f, view.y - (height - view.height) / 2), 1.0f - height);
    return {x, y, width, height};
}

}  // namespace ostrel
