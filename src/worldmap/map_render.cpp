#include "worldmap/map_render.h"

#include <QQuickWindow>

#include <cmath>
#include <cstdint>

#include "ui/main_window.h"
#include "ui/window_host.h"
#include "worldmap/map_raster.h"
#include "worldmap/map_render_cache.h"

namespace ostrel {
namespace {

float effective_scale(float device_ratio) { return std::fmax(device_ratio, 1.0f); }  // NaN gives 1

float detail_factor(bool sharp) { return sharp ? 2.0f : 1.0f; }

// The one place that reads the window's scale factor; 1 while there is no window.
float window_scale_factor() {
    const QQuickWindow* window = window_adapter();
    return window ? static_cast<float>(window->devicePixelRatio()) : 1.0f;
}

}  // namespace

bool map_request_is_usable(const MapRenderRequest& r) {
    return map_rect_is_usable(r.view) && std::isfinite(r.pixel_width) && std::isfinite(r.pixel_height) &&
           r.pixel_width > 0 && r.pixel_height > 0;
}

float map_requested_resolution(const MapRenderRequest& r) {
    return r.pixel_width * effective_scale(r.device_ratio) * detail_factor(r.sharp) / r.view.width;
}

std::uint32_t saturate_to_u32(float value) {
    if (!(value > 0)) return 0;
    if (value >= 4294967296.0f) return UINT32_MAX;
    return static_cast<std::uint32_t>(value);
}

MapImageSize map_image_size(const MapRenderRequest& r, const MapRect& region) {
    const float s = effective_scale(r.device_ratio);
    const float k = detail_factor(r.sharp);
    const float f = region.width / r.view.width;
    float width = r.pixel_width * s * k * f;
    float height = r.pixel_height * s * k * f;
    if (width * height > MAP_PIXEL_BUDGET) {
        const float shrink = std::sqrt(MAP_PIXEL_BUDGET / (width * height));
        width *= shrink;
        height *= shrink;
    }
    return {saturate_to_u32(width), saturate_to_u32(height)};
}

void render_map_for_request(MainWindow& window, const MapRenderRequest& request) {
    if (!map_request_is_usable(request)) return;
    const float resolution = map_requested_resolution(request);
    if (map_render_cache_hit(request.view, resolution, request.sharp)) return;

    const MapRect region = expand_render_rect(request.view, MAP_RENDER_MARGIN);
    const MapImageSize size = map_image_size(request, region);
    if (size.width == 0 || size.height == 0) return;

    window.set_map_image(render_world_map(region, size.width, size.height, MAP_FILL_COLOUR, MAP_OUTLINE_COLOUR));
    window.set_map_image_x(region.x);
    window.set_map_image_y(region.y);
    window.set_map_image_width(region.width);
    window.set_map_image_height(region.height);
    map_render_cache() = MapRenderCacheEntry{region, static_cast<float>(size.width) / region.width, request.sharp};
}

void render_world_map_for_viewport(MainWindow& window, float view_x, float view_y, float view_width,
                                   float view_height, float viewport_width, float viewport_height, bool sharp) {
    render_map_for_request(window, {{view_x, view_y, view_width, view_height},
                                    viewport_width,
                                    viewport_height,
                                    window_scale_factor(),
                                    sharp});
}

}  // namespace ostrel
