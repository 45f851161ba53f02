#pragma once
// The last rendered world-map region, kept so that a view it still serves is not drawn again.

#include <optional>

#include "worldmap/map_rect.h"

namespace ostrel {

struct MapRenderCacheEntry {
    MapRect rect;             // the rendered region
    float resolution = 0;     // image pixels per unit of map width
    bool sharp = false;       // rendered for a sharp request
};

// Least fraction of the requested resolution that a cached render may have.
inline constexpr float MAP_CACHE_RESOLUTION_RATIO = 0.62f;
// Slack of the containment test.
inline constexpr float MAP_CACHE_TOLERANCE = 1e-6f;

// The UI thread's render cache: one item of the exit catalogue's thread-private state, empty
// until the first render and never cleared (sign-out keeps it). Only the UI thread touches it.
std::optional<MapRenderCacheEntry>& map_render_cache();

// Whether a render described by `entry` covers the view at no less than 0.62 of the requested
// resolution; a sharp request is served by a sharp render only.
bool map_render_serves(const MapRenderCacheEntry& entry, const MapRect& view, float resolution, bool sharp);

// Whether the cached render covers the view at no less than 0.62 of the requested resolution.
// A sharp request is served by a sharp render only; a plain one by either.
bool map_render_cache_hit(const MapRect& view, float resolution, bool sharp);

}  // namespace ostrel
