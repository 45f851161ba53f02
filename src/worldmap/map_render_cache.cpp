/*
 * Keeps a description of the last render, one per thread, and decides from region, resolution and
 * sharpness whether it can stand in for a new one; the image itself is not held here.
 */
#include "worldmap/map_render_cache.h"

namespace ostrel {

std::optional<MapRenderCacheEntry>& map_render_cache() {
    thread_local std::optional<MapRenderCacheEntry> cache;
    return cache;
}

bool map_render_serves(const MapRenderCacheEntry& entry, const MapRect& view, float resolution, bool sharp) {
    const MapRect& c = entry.rect;
    constexpr float slack = MAP_CACHE_TOLERANCE;
    // A render of 1000 pixels per unit serves requests up to about 1612.
    return view.x >= c.x - slack && view.y >= c.y - slack && c.x + c.width + slack >= view.x + view.width &&
           c.y + c.height + slack >= view.y + view.height &&
           entry.resolution >= MAP_CACHE_RESOLUTION_RATIO * resolution && (entry.sharp || !sharp);
}

bool map_render_cache_hit(const MapRect& view, float resolution, bool sharp) {
    const auto& cache = map_render_cache();
    return cache && map_render_serves(*cache, view, resolution, sharp);
}

}  // namespace ostrel
