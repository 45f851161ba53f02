#pragma once
// The world map's navigation: the view steps a user takes (drag, wheel, zoom buttons, fit, a
// resized canvas), the reports of the view to the map's host, and the two timers that pace
// them. A run of view changes gives one settled report 70 ms after its last step.
//
// Time comes from an injected clock (milliseconds, monotonic); the owner asks for the next
// timer's due time and calls run_due_timers() when it has come.

#include <cstdint>
#include <functional>
#include <optional>

#include "map_view/map_view_state.h"

namespace ostrel {

using MapMillis = std::int64_t;

// A view as reported: the rectangle in world fractions and the canvas in logical px.
struct MapViewReport {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    float pixel_width = 0;
    float pixel_height = 0;
    bool operator==(const MapViewReport&) const = default;
};

// Where the reports go; a missing one is not called.
struct MapViewReports {
    std::function<void(const MapViewReport&)> view_changed;
    std::function<void(const MapViewReport&)> view_settled;
    std::function<void(float)> zoom_changed;
};

class WorldMapNavigation {
public:
    static constexpr MapMillis LAYOUT_WAIT_INTERVAL = 40;
    static constexpr MapMillis SETTLE_INTERVAL = 70;

    WorldMapNavigation(std::function<MapMillis()> clock, MapViewReports reports);

    const MapViewState& state() const { return view_; }
    float view_height() const { return world_map_view_height(view_); }
    bool laid_out() const { return laid_out_; }
    bool view_dirty() const { return view_dirty_; }

    // The start-up hook: the canvas change handlers take the present size as seen, and the
    // timers start or stay stopped as their running conditions say.
    void start();

    // The layout's canvas size. It takes effect at once; the change handlers see it when
    // run_canvas_change_handlers() runs, after the change.
    void set_canvas_size(double width, double height);
    // One handler per axis, each running only when its length differs from the one it last
    // saw: the centring step, then world_map_apply_view.
    void run_canvas_change_handlers();

    // Clamps the view, reports it, marks it dirty and restarts the settle countdown.
    void world_map_apply_view();
    // Zooms to the new width about the canvas fraction (fx, fy), then applies the view.
    void world_map_zoom_at(double new_width, double fx, double fy);
    void world_map_fit();
    void zoom_in();
    void zoom_out();

    // A left-button press on the canvas starts a drag; a move while pressed drags the view.
    void press(double mouse_x, double mouse_y);
    void drag_to(double mouse_x, double mouse_y);
    // A wheel step over the canvas; false when the map does not use it (no vertical movement).
    bool wheel(double delta_y, double mouse_x, double mouse_y);

    // Ticks every timer whose time has come, earliest first.
    void run_due_timers();
    // When the next timer tick is due, if any timer runs.
    std::optional<MapMillis> next_timer_due() const;

private:
    struct Timer {
        MapMillis interval;
        bool running = false;
        MapMillis due = 0;
    };

    MapViewReport report() const;
    void sync_timers();
    void layout_wait_tick();
    void settle_tick();

    std::function<MapMillis()> clock_;
    MapViewReports reports_;
    MapViewState view_;
    MapDragStart drag_start_;
    bool laid_out_ = false;
    bool view_dirty_ = false;
    bool started_ = false;
    double seen_canvas_width_ = 0;
    double seen_canvas_height_ = 0;
    Timer layout_wait_timer_{LAYOUT_WAIT_INTERVAL};
    Timer settle_timer_{SETTLE_INTERVAL};
};

}  // namespace ostrel
