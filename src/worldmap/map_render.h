#pragma once
// The world-map image for the view the map asks for: sized to the viewport within a pixel
// budget, rendered for a region wider than the view, and reused while it still serves.

#include <cstdint>

#include "worldmap/map_rect.h"

namespace ostrel {

class MainWindow;

// Largest pixel count of a map image; larger requests keep their shape and lose resolution.
inline constexpr float MAP_PIXEL_BUDGET = 9'000'000.0f;

struct MapRenderRequest {
    MapRect view;              // unit map coordinates
    float pixel_width = 0;     // the viewport, logical pixels
    float pixel_height = 0;
    float device_ratio = 1;    // device pixels per logical pixel; below 1 counts as 1
    bool sharp = false;        // twice the resolution, asked once the view has settled
};

struct MapImageSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// A request that can be served: view and viewport finite with sizes above 0.
bool map_request_is_usable(const MapRenderRequest& request);

// Image pixels per unit of map width that the request asks for.
float map_requested_resolution(const MapRenderRequest& request);

// The image size for rendering `region` for the request: the viewport's device pixels scaled by
// how much wider the region is than the view, brought within the pixel budget.
MapImageSize map_image_size(const MapRenderRequest& request, const MapRect& region);

// Truncates towards zero; NaN and negative values give 0, values beyond the range its maximum.
std::uint32_t saturate_to_u32(float value);

// Renders the map for the request unless the last render still serves it, and writes the image
// and the region it covers to the window's map_image properties. Unusable requests change nothing.
void render_map_for_request(MainWindow& window, const MapRenderRequest& request);

// The same for a request from the map view, at the scale factor of the program's window.
void render_world_map_for_viewport(MainWindow& window, float view_x, float view_y, float view_width,
                                   float view_height, float viewport_width, float viewport_height, bool sharp);

}  // namespace ostrel
