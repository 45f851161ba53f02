/*
 * Connects a map navigation object and a hover record to QML. Pointer, button, size and timer
 * calls go through step(), which runs one navigation action, emits the signals for what changed
 * and re-arms the one timer. Navigation reads its time from clock_, and arm_timer() measures its
 * waits on the same clock. Hover calls bypass step(), since they touch only hover_.
 */
#include "ui/world_map_view.h"

#include <algorithm>

#include "ui/exit_id_text.h"

namespace ostrel {
namespace {

WorldMapView::ViewValues view_values(const WorldMapNavigation& nav) {
    const MapViewState& v = nav.state();
    return {v.view_x, v.view_y, v.view_width, v.canvas_width, v.canvas_height};
}

}  // namespace

// The callbacks capture this and run only from inside nav_. clock_ is declared before nav_ in the
// class, so it is already constructed when nav_ receives the function that reads it.
WorldMapView::WorldMapView(QObject* parent)
    : QObject(parent),
      nav_([this] { return static_cast<MapMillis>(clock_.elapsed()); },
           {[this](const MapViewReport& r) {
                // Bindings on the view see the new view before the host hears of it.
                notify_view_moved();
                emit view_changed(r.x, r.y, r.width, r.height, r.pixel_width, r.pixel_height);
            },
            [this](const MapViewReport& r) {
                emit view_settled(r.x, r.y, r.width, r.height, r.pixel_width, r.pixel_height);
            },
            [this](float zoom) { emit zoom_changed(zoom); }}) {
    clock_.start();
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &WorldMapView::run_timers);
}

template <class Step>
void WorldMapView::step(Step&& run) {
    // Both flags are read before the action, because timers_changed is emitted only when one of
    // them ends up different.
    const bool laid_out_before = nav_.laid_out();
    const bool dirty_before = nav_.view_dirty();
    run();
    // A report callback may already have announced this view during run(); the comparison in
    // notify_view_moved() then keeps this call silent.
    notify_view_moved();
    if (nav_.laid_out() != laid_out_before || nav_.view_dirty() != dirty_before) emit timers_changed();
    arm_timer();
}

void WorldMapView::set_canvas_width(double width) { set_canvas_size(width, nav_.state().canvas_height); }

void WorldMapView::set_canvas_height(double height) { set_canvas_size(nav_.state().canvas_width, height); }

// The size takes effect at once; the change handlers run after the change, when the event
// loop turns, and see only the latest size.
void WorldMapView::set_canvas_size(double width, double height) {
    step([&] { nav_.set_canvas_size(width, height); });
    // Setting the width to 800 and then the height to 600 in one turn queues a single handler run,
    // which sees 800 by 600.
    if (change_handlers_queued_) return;
    change_handlers_queued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the handlers run, so a size change made by one of them queues another
            // run instead of being lost.
            change_handlers_queued_ = false;
            step([this] { nav_.run_canvas_change_handlers(); });
        },
        Qt::QueuedConnection);
}

QString WorldMapView::hovered_exit_id() const {
    return exit_id_text(hover_.exit_id);
}

void WorldMapView::start() {
    step([this] { nav_.start(); });
}

void WorldMapView::press(double mouse_x, double mouse_y) {
    step([&] { nav_.press(mouse_x, mouse_y); });
}

void WorldMapView::drag_to(double mouse_x, double mouse_y) {
    step([&] { nav_.drag_to(mouse_x, mouse_y); });
}

bool WorldMapView::wheel(double delta_y, double mouse_x, double mouse_y) {
    bool used = false;
    step([&] { used = nav_.wheel(delta_y, mouse_x, mouse_y); });
    return used;
}

void WorldMapView::zoom_in() {
    step([this] { nav_.zoom_in(); });
}

void WorldMapView::zoom_out() {
    step([this] { nav_.zoom_out(); });
}

void WorldMapView::world_map_fit() {
    step([this] { nav_.world_map_fit(); });
}

void WorldMapView::hover_entered(const QString& exit_id, const QString& title, const QString& subtitle) {
    const std::optional<qint64> id = exit_id_from_text(exit_id);
    if (!id) return;
    // The copy lets a call that leaves the hover as it was pass without a signal.
    const MapHover before = hover_;
    map_hover_entered(hover_, *id, title.toStdString(), subtitle.toStdString());
    if (!(hover_ == before)) emit hover_changed();
}

void WorldMapView::hover_left(const QString& exit_id) {
    const std::optional<qint64> id = exit_id_from_text(exit_id);
    if (!id) return;
    const MapHover before = hover_;
    map_hover_left(hover_, *id);
    if (!(hover_ == before)) emit hover_changed();
}

// One notification per change of the view, however many steps it took.
void WorldMapView::notify_view_moved() {
    const ViewValues now = view_values(nav_);
    if (now == notified_view_) return;
    // Stored before the signal, so a handler that calls back into step() without moving the view
    // does not set off a second one.
    notified_view_ = now;
    emit view_moved();
}

void WorldMapView::run_timers() {
    step([this] { nav_.run_due_timers(); });
}

void WorldMapView::arm_timer() {
    const std::optional<MapMillis> due = nav_.next_timer_due();
    if (!due) {
        timer_.stop();
        return;
    }
    // A timer due at 1500 with the clock at 1480 waits 20 ms; at 1510 the difference of -10
    // becomes 0, and it fires when the event loop next turns. Starting a running timer replaces
    // its earlier wait.
    const MapMillis wait = std::max<MapMillis>(0, *due - static_cast<MapMillis>(clock_.elapsed()));
    timer_.start(static_cast<int>(wait));
}

double WorldMapView::exit_id_high_of(const QString& exit_id) const { return exit_id_high(exit_id_from_text(exit_id)); }

double WorldMapView::exit_id_low_of(const QString& exit_id) const { return exit_id_low(exit_id_from_text(exit_id)); }

}  // namespace ostrel
