/*
 * Turns a view request into a render job, draws it and shows the result. map_render_job asks the
 * cache whether a new image is needed and fixes region and size; render_map_job draws from the job
 * alone; publish_map_render sets the window's properties and records the job, so that the next
 * request is compared with what is shown. render_map_for_request runs these steps in a row on the
 * calling thread.
 */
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
    // Divides by the view's width, so the request must be usable. 800 logical pixels at ratio 2,
    // sharp, over a view 0.5 wide ask for 800 * 2 * 2 / 0.5 = 6400 pixels per unit.
    return r.pixel_width * effective_scale(r.device_ratio) * detail_factor(r.sharp) / r.view.width;
}

std::uint32_t saturate_to_u32(float value) {
    // Written as a negation so that NaN, which fails any comparison, also ends here; converting it
    // to an integer would be undefined.
    if (!(value > 0)) return 0;
    // The bound is 2^32, which a float holds exactly, while UINT32_MAX would round up to it.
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
        // The square root spreads the cut over both axes: 6000 x 6000 is four times the budget, so
        // both sides are halved to 3000.
        const float shrink = std::sqrt(MAP_PIXEL_BUDGET / (width * height));
        width *= shrink;
        height *= shrink;
    }
    return {saturate_to_u32(width), saturate_to_u32(height)};
}

std::optional<MapRenderJob> map_render_job(const MapRenderRequest& request) {
    if (!map_request_is_usable(request)) return std::nullopt;
    // The cache is per thread, so this has to run on the thread that publishes, or it would look
    // at another, possibly empty entry.
    if (map_render_cache_hit(request.view, map_requested_resolution(request), request.sharp)) return std::nullopt;
    const MapRect region = expand_render_rect(request.view, MAP_RENDER_MARGIN);
    const MapImageSize size = map_image_size(request, region);
    if (size.width == 0 || size.height == 0) return std::nullopt;
    return MapRenderJob{region, size, request.sharp};
}

MapRenderCacheEntry map_render_entry(const MapRenderJob& job) {
    // Taken from the final width, after the budget and truncation, so the cache knows the
    // resolution drawn and not the one asked for.
    return {job.region, static_cast<float>(job.size.width) / job.region.width, job.sharp};
}

QImage render_map_job(const MapRenderJob& job, const std::atomic<bool>* stop) {
    return render_world_map(job.region, job.size.width, job.size.height, MAP_FILL_COLOUR, MAP_OUTLINE_COLOUR, stop);
}

void publish_map_render(MainWindow& window, const MapRenderJob& job, const QImage& image) {
    window.set_map_image(image);
    window.set_map_image_x(job.region.x);
    window.set_map_image_y(job.region.y);
    window.set_map_image_width(job.region.width);
    window.set_map_image_height(job.region.height);
    map_render_cache() = map_render_entry(job);
}

void render_map_for_request(MainWindow& window, const MapRenderRequest& request) {
    if (const std::optional<MapRenderJob> job = map_render_job(request)) {
        publish_map_render(window, *job, render_map_job(*job));
    }
}

MapRenderRequest map_viewport_request(float view_x, float view_y, float view_width, float view_height,
                                      float viewport_width, float viewport_height, bool sharp) {
    return {{view_x, view_y, view_width, view_height}, viewport_width, viewport_height, window_scale_factor(), sharp};
}

void render_world_map_for_viewport(MainWindow& window, float view_x, float view_y, float view_width,
                                   float view_height, float viewport_width, float viewport_height, bool sharp) {
    render_map_for_request(window,
                           map_viewport_request(view_x, view_y, view_width, view_height, viewport_width, viewport_height, sharp));
}

}  // namespace ostrel
