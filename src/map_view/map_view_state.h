#pragma once
// The world map's view: which rectangle of the world the canvas shows, and the steps that
// move it. World coordinates are fractions of the whole map (x 0..1 from 180° W to 180° E,
// y 0..1 from 83° N to 56° S). Computed in double precision, stored as floats.
//
// Every step keeps the view finite: a canvas size that is not a finite positive number counts
// as 0, and a step whose own inputs are not finite leaves the view where it was.

#include <optional>

namespace ostrel {

// Degrees across per degree down of the projection: 360° of longitude over 139° of latitude.
inline constexpr double MAP_ASPECT = 360.0 / 139.0;
inline constexpr float MIN_VIEW_WIDTH = 0.02f;
inline constexpr float MAX_VIEW_WIDTH = 1.0f;
// Each zoom button click divides or multiplies the view width by this.
inline constexpr double ZOOM_BUTTON_FACTOR = 1.6;

struct MapViewState {
    float view_x = 0;
    float view_y = 0;
    float view_width = 1;
    double canvas_width = 0;   // logical px
    double canvas_height = 0;  // logical px
};

// Where the pointer went down to start a drag.
struct MapDragStart {
    float view_x = 0;
    float view_y = 0;
    double mouse_x = 0;
    double mouse_y = 0;
};

// A canvas length as the view uses it: finite and not negative, else 0.
double usable_canvas_length(double length);

// The visible height follows from the width and the canvas's shape, so that a degree of
// longitude and one of latitude are equally long on screen.
float world_map_view_height(const MapViewState& view);

// Keeps the view inside the world; a view taller than the world stays around it.
void world_map_clamp_view(MapViewState& view);

// Centres the whole world height in the canvas when it fits; otherwise nothing changes.
void world_map_centre_view(MapViewState& view);

// Zooms to the new width (within the limits), keeping the world point under the canvas
// fraction (fx, fy) in place. A non-finite width changes nothing; a non-finite anchor counts as
// the canvas's centre. Does not clamp.
void world_map_zoom_view(MapViewState& view, double new_width, double fx, double fy);

// The whole world, centred.
void world_map_fit_view(MapViewState& view);

// Moves the view so that the world point grabbed at the drag's start stays under the pointer.
// An axis whose canvas length is 0 or whose pointer coordinate is not finite does not move.
// Does not clamp.
void world_map_drag_view(MapViewState& view, const MapDragStart& start, double mouse_x, double mouse_y);

// The width factor of one wheel step: 0.8 turning forward (zoom in), 1.25 backward; none for a
// step without vertical movement (or not a number), which the map leaves to the items below.
std::optional<double> wheel_zoom_factor(double delta_y);

}  // namespace ostrel
