/*
 * Computes positions, sizes and caption texts for the map's overlay from plain numbers, with no
 * drawing. Apart from the hover functions, which change the `MapHover` passed in, results depend
 * on the arguments alone. Markers and the image go through the same world-to-canvas scaling, so
 * they stay aligned.
 */
#include "map_view/map_marks.h"

#include <charconv>
#include <cmath>

namespace ostrel {

double world_to_canvas_x(double world_x, double view_x, double view_width, double canvas_width) {
    return canvas_width * (world_x - view_x) / view_width;
}

double world_to_canvas_y(double world_y, double view_y, double view_height, double canvas_height) {
    return canvas_height * (world_y - view_y) / view_height;
}

double world_to_canvas_length(double world_length, double view_length, double canvas_length) {
    return canvas_length * world_length / view_length;
}

CanvasRect map_image_canvas_rect(const CanvasRect& image, double view_x, double view_y, double view_width,
                                 double view_height, double canvas_width, double canvas_height) {
    // The corner is shifted by the view's origin; width and height are only scaled.
    return {world_to_canvas_x(image.x, view_x, view_width, canvas_width),
            world_to_canvas_y(image.y, view_y, view_height, canvas_height),
            world_to_canvas_length(image.width, view_width, canvas_width),
            world_to_canvas_length(image.height, view_height, canvas_height)};
}

double node_marker_size(bool is_current, bool hovered) {
    return is_current || hovered ? NODE_MARKER_RAISED_SIZE : NODE_MARKER_SIZE;
}

CanvasRect cluster_dot_box(double marker_size) {
    // Relative to the node's point, with y growing downwards: size 15 puts the box at (5.5,
    // -10.5), size 20 at (8, -13), so it overlaps the corner in both.
    return {marker_size / 2 - 2, -marker_size / 2 - 3, CLUSTER_DOT_SIZE, CLUSTER_DOT_SIZE};
}

bool cluster_dot_shown(int count, bool is_current) { return count >= 2 && !is_current; }

void map_hover_entered(MapHover& hover, std::int64_t exit_id, const std::string& title, const std::string& subtitle) {
    hover.exit_id = exit_id;
    hover.title = title;
    hover.subtitle = subtitle;
}

void map_hover_left(MapHover& hover, std::int64_t exit_id) {
    // With marker 2 entered before marker 1 is left, the late exit of 1 does not match and 2
    // stays.
    if (hover.exit_id == exit_id) hover.exit_id.reset();
}

// A hovered node wins over the entry location, and the hint appears only when there is neither.
std::string map_caption_text(bool hovering, const std::string& hovered_title, bool entry_on_map,
                             const std::string& entry_location) {
    if (hovering) return hovered_title;
    if (entry_on_map) return "Entry · " + entry_location;
    return "Hover a node";
}

bool map_caption_dot_visible(bool hovering, const std::string& entry_location) {
    return hovering || !entry_location.empty();
}

std::string off_map_text(int off_map_count) {
    return off_map_count > 0 ? std::to_string(off_map_count) + " off the map" : std::string();
}

std::string zoom_factor_text(float view_width) {
    // In single precision like the view itself: one wheel step out of 0.8f is 1.25 and shows
    // "1.3×", where double precision would see 1.2499999 and show "1.2×".
    const float zoom = 1.0f / view_width;
    // Dividing in double keeps the text short: 13 / 10.0 prints as "1.3", while a float quotient
    // widened to double would print its rounding error too.
    const double factor = std::round(10.0f * zoom) / 10.0;
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof(buffer), factor).ptr;
    return std::string(buffer, end) + "×";
}

}  // namespace ostrel
