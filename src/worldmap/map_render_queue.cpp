/*
 * Makes map images one after another on detached threads and shows them from the UI thread. A
 * request that neither the running render nor the shown image serves waits in wanted_;
 * start_wanted and begin_sharp_ahead turn what is due into a job for start, and finished publishes
 * the image and picks what comes next. The queue's own members stay on the UI thread; a render
 * thread shares the stop flag and the inbox, whose mutex guards the receiver.
 */
#include "worldmap/map_render_queue.h"

#include <QMetaObject>

#include <thread>
#include <utility>

#include "common/thread_start.h"
#include "ui/main_window.h"

namespace ostrel {

MapRenderQueue::MapRenderQueue(MainWindow& window) : window_(&window) {
    inbox_->receiver = &receiver_;
    rest_timer_.setSingleShot(true);
    rest_timer_.setInterval(SHARP_AHEAD_MS);
    QObject::connect(&rest_timer_, &QTimer::timeout, &receiver_, [this] {
        rested_ = true;
        begin_sharp_ahead();
    });
}

// A render still running finds no receiver and drops its image.
MapRenderQueue::~MapRenderQueue() {
    // The lock waits for a thread that is just posting to the receiver; calls already queued are
    // dropped when receiver_ is destroyed.
    std::lock_guard lock(inbox_->mutex);
    inbox_->receiver = nullptr;
}

void MapRenderQueue::request(const MapRenderRequest& request) {
    if (!map_request_is_usable(request)) return;
    if (!request.sharp) {
        last_view_ = request;
        rested_ = false;
        rest_timer_.start();
    }
    const float resolution = map_requested_resolution(request);
    if (running_) {
        if (map_render_serves(map_render_entry(running_->job), request.view, resolution, request.sharp)) {
            wanted_.reset();
            if (request.sharp) running_->ahead = false;  // asked for now
            return;
        }
        // A render that was asked for runs to its end and is shown even if the view has moved on.
        // One begun ahead gives up its slot at once, without waiting for its thread.
        if (running_->ahead) {
            running_->stop->store(true, std::memory_order_relaxed);
            running_.reset();
        }
    }
    if (!map_render_job(request)) {  // the image shown serves it
        wanted_.reset();
        return;
    }
    wanted_ = request;
    if (!running_) start_wanted();
}

void MapRenderQueue::start_wanted() {
    if (!wanted_) return;
    const MapRenderRequest request = *wanted_;
    wanted_.reset();
    // Tested again because the image published since the request was stored may already serve it.
    if (const std::optional<MapRenderJob> job = map_render_job(request)) start(*job, false);
}

void MapRenderQueue::start(const MapRenderJob& job, bool ahead) {
    auto stop = std::make_shared<std::atomic<bool>>(false);
    const std::uint64_t id = ++last_id_;
    running_ = Running{job, stop, ahead, id};
    start_thread([this, job, stop, id, inbox = inbox_] {
        QImage image = render_map_job(job, stop.get());
        std::lock_guard lock(inbox->mutex);
        if (inbox->receiver == nullptr) return;
        // Runs on the UI thread, unless the receiver (and with it the queue) is gone by then.
        QMetaObject::invokeMethod(
            inbox->receiver, [this, id, image = std::move(image)] { finished(id, image); }, Qt::QueuedConnection);
    }).detach();
}

void MapRenderQueue::finished(std::uint64_t id, const QImage& image) {
    // A stopped render still delivers its image, but its id no longer matches the running one.
    if (!running_ || running_->id != id) return;  // stopped
    const MapRenderJob job = running_->job;
    running_.reset();
    if (window_) publish_map_render(*window_, job, image);
    start_wanted();
    if (!running_) begin_sharp_ahead();
}

void MapRenderQueue::begin_sharp_ahead() {
    if (!rested_ || !last_view_ || running_ || wanted_) return;
    MapRenderRequest sharp = *last_view_;
    sharp.sharp = true;
    if (const std::optional<MapRenderJob> job = map_render_job(sharp)) start(*job, true);
}

}  // namespace ostrel
