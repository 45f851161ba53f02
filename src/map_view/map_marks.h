#pragma once
// What the world map draws over its image, as numbers and texts: where a world point falls on
// the canvas, the node markers' sizes and cluster dot, the route dots and the entry marker,
// the map image's rectangle, the caption bar's texts, and which marker the caption names.

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel {

struct CanvasRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const CanvasRect&) const = default;
};

// The canvas position (logical px from its top left corner) of a world coordinate under the
// view; not clamped, so points outside the view lie outside the canvas.
double world_to_canvas_x(double world_x, double view_x, double view_width, double canvas_width);
double world_to_canvas_y(double world_y, double view_y, double view_height, double canvas_height);
// A world length along an axis of the view, in canvas px.
double world_to_canvas_length(double world_length, double view_length, double canvas_length);

// Where the map image, which covers the world rectangle `image`, lies on the canvas.
CanvasRect map_image_canvas_rect(const CanvasRect& image, double view_x, double view_y, double view_width,
                                 double view_height, double canvas_width, double canvas_height);

// Node markers, relative to the node's point.
inline constexpr double NODE_MARKER_SIZE = 15;
inline constexpr double NODE_MARKER_RAISED_SIZE = 20;   // current, or under the pointer
inline constexpr double CURRENT_EXIT_RING_SIZE = 32;
inline constexpr double NODE_TOUCH_SIZE = 28;
inline constexpr double CLUSTER_DOT_SIZE = 6;

double node_marker_size(bool is_current, bool hovered);
// The white dot at the marker's top right corner; it moves with the marker's size.
CanvasRect cluster_dot_box(double marker_size);
// A marker for several exits shows the dot, unless its ring (the current exit) is shown.
bool cluster_dot_shown(int count, bool is_current);

// Route dots and the entry marker are centred on their point.
inline constexpr double ROUTE_DOT_SIZE = 3;
inline constexpr double ENTRY_MARKER_SIZE = 12;

// The marker the caption names. Pointer entries and exits arrive one at a time; when the
// pointer moves onto an overlapping marker, the newer marker's entry may come before the older
// one's exit, which must then leave the newer one named.
struct MapHover {
    std::optional<std::int64_t> exit_id;  // the marker under the pointer; none when it left all
    std::string title;                    // the last hovered marker's, kept after it is left
    std::string subtitle;
    bool operator==(const MapHover&) const = default;
};
void map_hover_entered(MapHover& hover, std::int64_t exit_id, const std::string& title, const std::string& subtitle);
void map_hover_left(MapHover& hover, std::int64_t exit_id);

// Caption bar texts.
std::string map_caption_text(bool hovering, const std::string& hovered_title, bool entry_on_map,
                             const std::string& entry_location);
bool map_caption_dot_visible(bool hovering, const std::string& entry_location);
std::string off_map_text(int off_map_count);
// The zoom factor 1 / view_width to one decimal, rounded half away from zero, in its shortest
// decimal form, then "×": "1×", "1.6×", "50×".
std::string zoom_factor_text(float view_width);

}  // namespace ostrel
