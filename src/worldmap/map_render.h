#pragma once
// The world-map image for the view the map asks for: sized to the viewport within a pixel
// budget, rendered for a region wider than the view, and reused while it still serves.

#include <QImage>

#include <atomic>
#include <cstdint>
#include <optional>

#include "worldmap/map_rect.h"
#include "worldmap/map_render_cache.h"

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

// One render: the region, the image size and whether it was asked for sharp.
struct MapRenderJob {
    MapRect region;
    MapImageSize size;
    bool sharp = false;
};

// The render a request needs: none when it is unusable, when the last render still serves it or
// when the image would have no pixel.
std::optional<MapRenderJob> map_render_job(const MapRenderRequest& request);

// What the cache holds once the job's image is shown.
MapRenderCacheEntry map_render_entry(const MapRenderJob& job);

// The job's image; any thread may make it. See render_world_map for `stop`.
QImage render_map_job(const MapRenderJob& job, const std::atomic<bool>* stop = nullptr);

// Writes the job's image and the region it covers to the window's map_image properties and
// keeps the job in the cache.
void publish_map_render(MainWindow& window, const MapRenderJob& job, const QImage& image);

// Renders the map for the request unless the last render still serves it, and writes the image
// and the region it covers to the window's map_image properties. Unusable requests change nothing.
void render_map_for_request(MainWindow& window, const MapRenderRequest& request);

// The request for a view of the map view, at the scale factor of the program's window.
MapRenderRequest map_viewport_request(float view_x, float view_y, float view_width, float view_height,
                                      float viewport_width, float viewport_height, bool sharp);

// The same for a request from the map view, at the scale factor of the program's window.
void render_world_map_for_viewport(MainWindow& window, float view_x, float view_y, float view_width,
                                   float view_height, float viewport_width, float viewport_height, bool sharp);

}  // namespace ostrel
