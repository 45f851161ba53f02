#pragma once
// The world-map images the map view asks for, made on a thread of their own, so that the
// window goes on drawing while one is made: the image it has moves and scales with the view
// until the new one replaces it whole. One render runs at a time; of the requests that come
// meanwhile only the latest is kept, and a request that the image shown or the one being made
// serves (the cache's test) makes nothing.
//
// The map asks for the sharp image 70 ms after the view's last change. Once the view has rested
// for SHARP_AHEAD_MS that image is begun already, so that it is shown sooner; a change of the
// view that it would not serve stops it. Lives on the UI thread.

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "worldmap/map_render.h"

namespace ostrel {

class MainWindow;

class MapRenderQueue {
public:
    static constexpr int SHARP_AHEAD_MS = 20;

    explicit MapRenderQueue(MainWindow& window);
    ~MapRenderQueue();
    MapRenderQueue(const MapRenderQueue&) = delete;
    MapRenderQueue& operator=(const MapRenderQueue&) = delete;

    void request(const MapRenderRequest& request);

private:
    // Where a render thread hands its image over: the receiver lives on the UI thread and is
    // gone (null here) once the queue is.
    struct Inbox {
        std::mutex mutex;
        QObject* receiver = nullptr;
    };
    struct Running {
        MapRenderJob job;
        std::shared_ptr<std::atomic<bool>> stop;
        bool ahead = false;  // begun before the map asked for it
        std::uint64_t id = 0;
    };

    void start(const MapRenderJob& job, bool ahead);
    void finished(std::uint64_t id, const QImage& image);
    void start_wanted();
    void begin_sharp_ahead();

    QPointer<MainWindow> window_;
    QObject receiver_;
    std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>();
    std::optional<Running> running_;
    std::optional<MapRenderRequest> wanted_;
    std::optional<MapRenderRequest> last_view_;
    bool rested_ = false;  // the last view has not changed for SHARP_AHEAD_MS
    QTimer rest_timer_;
    std::uint64_t last_id_ = 0;
};

}  // namespace ostrel
