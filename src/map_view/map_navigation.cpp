/*
 * Holds the map's view and drives it from pointer, button and resize input. Input that moves the
 * view ends in `world_map_apply_view`, which clamps it, reports it and restarts the settle timer;
 * once the view has been still for that interval, the settled view and zoom are reported. Timers
 * are plain due times: the owner must call `run_due_timers`, and `next_timer_due` tells when.
 * Nothing is timed before `start`.
 */
#include "map_view/map_navigation.h"

#include <utility>

namespace ostrel {

WorldMapNavigation::WorldMapNavigation(std::function<MapMillis()> clock, MapViewReports reports)
    : clock_(std::move(clock)), reports_(std::move(reports)) {}

void WorldMapNavigation::start() {
    if (started_) return;
    started_ = true;
    // The size at start counts as already seen, so it is not taken for a resize; the layout wait
    // does the first centring.
    seen_canvas_width_ = view_.canvas_width;
    seen_canvas_height_ = view_.canvas_height;
    sync_timers();
}

// Only stores the size. The reaction waits for `run_canvas_change_handlers`, so a new width and
// height are both in place before the view is centred.
void WorldMapNavigation::set_canvas_size(double width, double height) {
    view_.canvas_width = usable_canvas_length(width);
    view_.canvas_height = usable_canvas_length(height);
}

void WorldMapNavigation::run_canvas_change_handlers() {
    if (!started_) return;
    if (view_.canvas_width != seen_canvas_width_) {
        // Updated before the view is applied, so a call made from within the `view_changed`
        // callback does not handle the same change again.
        seen_canvas_width_ = view_.canvas_width;
        world_map_centre_view(view_);
        world_map_apply_view();
    }
    if (view_.canvas_height != seen_canvas_height_) {
        seen_canvas_height_ = view_.canvas_height;
        world_map_centre_view(view_);
        world_map_apply_view();
    }
}

MapViewReport WorldMapNavigation::report() const {
    return {view_.view_x,
            view_.view_y,
            view_.view_width,
            view_height(),
            static_cast<float>(view_.canvas_width),
            static_cast<float>(view_.canvas_height)};
}

void WorldMapNavigation::world_map_apply_view() {
    // Clamped first, so that listeners only get the clamped view.
    world_map_clamp_view(view_);
    if (reports_.view_changed) reports_.view_changed(report());
    view_dirty_ = true;
    sync_timers();
    // `sync_timers` leaves a running timer's due time alone, so it is pushed back here: a
    // continuous drag settles once, after its last move.
    if (settle_timer_.running) settle_timer_.due = clock_() + settle_timer_.interval;
}

void WorldMapNavigation::world_map_zoom_at(double new_width, double fx, double fy) {
    world_map_zoom_view(view_, new_width, fx, fy);
    world_map_apply_view();
}

void WorldMapNavigation::world_map_fit() {
    world_map_fit_view(view_);
    world_map_apply_view();
}

// A narrower view is a larger zoom, hence the division; 0.5, 0.5 keeps the canvas centre as the
// fixed point.
void WorldMapNavigation::zoom_in() { world_map_zoom_at(view_.view_width / ZOOM_BUTTON_FACTOR, 0.5, 0.5); }

void WorldMapNavigation::zoom_out() { world_map_zoom_at(view_.view_width * ZOOM_BUTTON_FACTOR, 0.5, 0.5); }

void WorldMapNavigation::press(double mouse_x, double mouse_y) {
    // Each move is worked out from this start, not from the previous move, so rounding and
    // clamping do not add up during a drag.
    drag_start_ = {view_.view_x, view_.view_y, mouse_x, mouse_y};
}

void WorldMapNavigation::drag_to(double mouse_x, double mouse_y) {
    world_map_drag_view(view_, drag_start_, mouse_x, mouse_y);
    world_map_apply_view();
}

bool WorldMapNavigation::wheel(double delta_y, double mouse_x, double mouse_y) {
    const std::optional<double> factor = wheel_zoom_factor(delta_y);
    if (!factor) return false;
    const double width = view_.canvas_width;
    const double height = view_.canvas_height;
    // The pointer is passed as a fraction of the canvas: 200 of 800 px is 0.25. An empty canvas
    // uses the centre and avoids a division by zero.
    world_map_zoom_at(view_.view_width * *factor, width > 0 ? mouse_x / width : 0.5,
                      height > 0 ? mouse_y / height : 0.5);
    return true;
}

// A timer runs while its condition holds; one that starts is due an interval from now.
void WorldMapNavigation::sync_timers() {
    if (!started_) return;
    const MapMillis now = clock_();
    auto follow = [now](Timer& timer, bool condition) {
        if (condition && !timer.running) timer.due = now + timer.interval;
        timer.running = condition;
    };
    follow(layout_wait_timer_, !laid_out_);
    follow(settle_timer_, view_dirty_);
}

void WorldMapNavigation::layout_wait_tick() {
    if (view_.canvas_width <= 1) {
        // Must move forward, or the loop in `run_due_timers` would find this timer due again at
        // once and never end.
        layout_wait_timer_.due = clock_() + layout_wait_timer_.interval;
        return;
    }
    laid_out_ = true;
    sync_timers();
    world_map_centre_view(view_);
    world_map_apply_view();
}

void WorldMapNavigation::settle_tick() {
    // Cleared before the callbacks run: if one of them moves the view, that change marks it dirty
    // again and gets its own settle report.
    view_dirty_ = false;
    sync_timers();
    const MapViewReport settled = report();
    if (reports_.view_settled) reports_.view_settled(settled);
    if (reports_.zoom_changed) reports_.zoom_changed(static_cast<float>(1.0 / view_.view_width));
}

// Runs overdue timers in order of due time, the layout wait first on a tie. The choice is made
// anew each round because a tick can start, stop or move either timer.
void WorldMapNavigation::run_due_timers() {
    for (;;) {
        const MapMillis now = clock_();
        Timer* next = nullptr;
        for (Timer* timer : {&layout_wait_timer_, &settle_timer_}) {
            if (timer->running && timer->due <= now && (next == nullptr || timer->due < next->due)) next = timer;
        }
        if (next == nullptr) return;
        if (next == &layout_wait_timer_) {
            layout_wait_tick();
        } else {
            settle_tick();
        }
    }
}

// Empty when no timer runs, so the owner has nothing to wake up for.
std::optional<MapMillis> WorldMapNavigation::next_timer_due() const {
    std::optional<MapMillis> due;
    for (const Timer* timer : {&layout_wait_timer_, &settle_timer_}) {
        if (timer->running && (!due || timer->due < *due)) due = timer->due;
    }
    return due;
}

}  // namespace ostrel
