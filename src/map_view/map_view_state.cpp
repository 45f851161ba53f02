/*
 * Computes which rectangle of the world map a canvas shows and how zooming, dragging and fitting
 * change it. The visible height is not stored but derived from the width and the canvas shape, so
 * a step that changes the width has to do that before it reads the height. Zooming and dragging
 * can push the view past the world's edge; clamping is a separate step for the caller to run
 * afterwards.
 */
#include "map_view/map_view_state.h"

#include <algorithm>
#include <cmath>

namespace ostrel {
namespace {

double finite_or(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

}  // namespace

double usable_canvas_length(double length) { return std::isfinite(length) && length > 0 ? length : 0.0; }

float world_map_view_height(const MapViewState& view) {
    const double width = usable_canvas_length(view.canvas_width);
    const double height = usable_canvas_length(view.canvas_height);
    if (width > 1) return static_cast<float>(height / width * view.view_width * MAP_ASPECT);
    return static_cast<float>(view.view_width / MAP_ASPECT);
}

void world_map_clamp_view(MapViewState& view) {
    const double x = finite_or(view.view_x, 0.0);
    const double y = finite_or(view.view_y, 0.0);
    view.view_x = static_cast<float>(std::clamp(x, 0.0, std::max(0.0, 1.0 - view.view_width)));
    const double h = world_map_view_height(view);
    if (h >= 1) {
        // The view covers the whole world height here, so its top lies between 1 - h and 0: with h
        // = 1.5, from -0.5 to 0.
        view.view_y = static_cast<float>(std::max(1.0 - h, std::min(y, 0.0)));
    } else {
        view.view_y = static_cast<float>(std::max(0.0, std::min(y, 1.0 - h)));
    }
}

void world_map_centre_view(MapViewState& view) {
    const double h = world_map_view_height(view);
    if (h >= 1) view.view_y = static_cast<float>((1.0 - h) * 0.5);
}

void world_map_zoom_view(MapViewState& view, double new_width, double fx, double fy) {
    if (!std::isfinite(new_width)) return;
    fx = finite_or(fx, 0.5);
    fy = finite_or(fy, 0.5);
    // Both anchors are taken before the width changes, as the old rectangle is lost after that.
    // From x 0 and width 1, zooming to 0.5 at fx 0.25 keeps 0.25 in place and gives x 0.125.
    const double anchor_x = view.view_x + static_cast<double>(view.view_width) * fx;
    const double anchor_y = view.view_y + static_cast<double>(world_map_view_height(view)) * fy;
    view.view_width = static_cast<float>(std::max<double>(MIN_VIEW_WIDTH, std::min<double>(new_width, MAX_VIEW_WIDTH)));
    view.view_x = static_cast<float>(anchor_x - static_cast<double>(view.view_width) * fx);
    view.view_y = static_cast<float>(anchor_y - static_cast<double>(world_map_view_height(view)) * fy);
}

void world_map_fit_view(MapViewState& view) {
    view.view_width = 1;
    view.view_x = 0;
    view.view_y = 0;
    world_map_centre_view(view);
}

void world_map_drag_view(MapViewState& view, const MapDragStart& start, double mouse_x, double mouse_y) {
    const double width = usable_canvas_length(view.canvas_width);
    const double height = usable_canvas_length(view.canvas_height);
    if (width > 0 && std::isfinite(mouse_x) && std::isfinite(start.mouse_x)) {
        // Counted from the drag's start rather than the last move, so rounding and clamping do not
        // add up.
        view.view_x = static_cast<float>(start.view_x - view.view_width * (mouse_x - start.mouse_x) / width);
    }
    if (height > 0 && std::isfinite(mouse_y) && std::isfinite(start.mouse_y)) {
        const double h = world_map_view_height(view);
        view.view_y = static_cast<float>(start.view_y - h * (mouse_y - start.mouse_y) / height);
    }
}

std::optional<double> wheel_zoom_factor(double delta_y) {
    // The negated comparison also catches NaN.
    if (!(std::fabs(delta_y) >= 1e-6)) return std::nullopt;
    return delta_y > 0 ? 0.8 : 1.25;
}

}  // namespace ostrel
