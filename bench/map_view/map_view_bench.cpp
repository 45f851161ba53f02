// The world map under load: 10,000 generated exits on a wide window, zoomed by wheel steps from
// the whole world (every marker on the canvas) and back, panned by a dragging pointer and zoomed
// by wheel steps closer in, one input event per frame, the next event taken while the frame
// before is drawn. Prints the frame times of each, the longest time the UI thread spent on one
// input event, the time from the last step of a drag to the frame that shows the sharp image,
// and, for the markers' re-clustering after a settled zoom (a large zoom change and one wheel
// notch), the time the zoom handler takes on the UI thread, the longest the UI thread then goes
// without turning its event loop until the new markers are in place, and how long that takes.
//
// Run it on a display (scripts/bench-map-view runs it under Xvfb). Arguments: the number of
// exits (default 10000), the window size as WIDTHxHEIGHT (default 1600x900) and, optionally,
// "recluster" to time only the re-clustering, over 40 zoom changes of each kind. With
// OSTREL_BENCH_GC set, it also prints the longest collection of the QML engine's garbage
// collector within each re-clustering (the collector's statistics make each collection itself
// a little slower) and the number of live objects on its heap at the end.
#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QQmlApplicationEngine>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "catalogue/exit_catalogue.h"
#include "main/commands.h"
#include "main/handlers.h"
#include "main/renderer.h"
#include "platform/environment.h"
#include "support/end_process.h"
#include "support/generated_exits.h"
#include "ui/main_window.h"
#include "ui/map_image_item.h"
#include "ui/map_node_layers.h"
#include "ui/node_kind_badge_item.h"
#include "ui/window_host.h"
#include "ui/world_map_view.h"
#include "worldmap/map_render.h"
#include "worldmap/map_render_cache.h"

namespace ostrel {
namespace {

// The exit picker's arrangement on a wide window: the list column, the divider, the map.
constexpr char SCENE[] = R"(
import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Ostrel.Ui
Window {
    width: %1; height: %2; visible: true
    color: "#ff101114"
    RowLayout {
        anchors.fill: parent
        spacing: 0
        Item { Layout.preferredWidth: 420; Layout.fillHeight: true }
        Rectangle { Layout.preferredWidth: 1; Layout.fillHeight: true; color: Theme.rule }
        WorldMapHost { Layout.fillWidth: true; Layout.fillHeight: true; with_route: true }
    }
})";

struct Figures {
    std::vector<double> values;
    double at(double q) {
        std::sort(values.begin(), values.end());
        if (values.empty()) return 0;
        return values[std::min(values.size() - 1, static_cast<std::size_t>(q * static_cast<double>(values.size())))];
    }
};

// Runs the steps as a pointer or a wheel that always has the next event ready, one event per
// frame: a step runs as soon as the frame with the step before has been handed to the render
// thread, so that the UI thread takes the next event while that frame is drawn, as with a real
// device; a step that draws nothing new is followed after 100 ms anyway. The frame times are
// the intervals between frames shown.
class Driver : public QObject {
public:
    explicit Driver(QQuickWindow& window) : window_(window) {
        connect(&window_, &QQuickWindow::afterSynchronizing, this, &Driver::step, Qt::QueuedConnection);
        connect(&window_, &QQuickWindow::frameSwapped, this, &Driver::frame_shown, Qt::QueuedConnection);
        idle_.setSingleShot(true);
        connect(&idle_, &QTimer::timeout, this, &Driver::step);
        clock_.start();
    }

    // Runs the steps; `frames` receives the frame intervals, `ui_block` the time spent inside
    // each step; then, once the last step's frame is shown, `done` runs.
    void run(std::vector<std::function<void()>> steps, Figures* frames, Figures* ui_block, Figures* sharp,
             std::function<void()> done) {
        sharp_ = sharp;
        steps_ = std::move(steps);
        next_ = 0;
        frames_ = frames;
        ui_block_ = ui_block;
        done_ = std::move(done);
        last_frame_ = -1;
        last_step_synced_ = false;
        window_.update();
        idle_.start(100);
    }

    // Whether the image shown now is a sharp one that serves the view.
    void set_sharp_shown(std::function<bool()> test) { sharp_shown_ = std::move(test); }

    double now() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e6; }
    const QElapsedTimer& clock() const { return clock_; }

private:
    bool running() const { return static_cast<bool>(done_); }

    void step() {
        // A step that sends posted events can meet the next frame's call: it waits for the step.
        if (!running() || stepping_) return;
        idle_.stop();
        if (next_ >= steps_.size()) {
            // Synchronised after the last step: its frame comes next. Nothing to draw: done.
            if (sender() == &idle_) finish();
            else last_step_synced_ = true;
            return;
        }
        const double before = now();
        stepping_ = true;
        steps_[next_++]();
        stepping_ = false;
        last_step_ = now();
        if (ui_block_ != nullptr) ui_block_->values.push_back(last_step_ - before);
        window_.update();
        idle_.start(100);
    }

    void frame_shown() {
        const double t = now();
        // After the last step, the first frame whose image is sharp for the view (a sharp image
        // made before, during a pause of the drag, may already serve it).
        if (sharp_ != nullptr && next_ >= steps_.size() && sharp_shown_ && sharp_shown_()) {
            sharp_->values.push_back(t - last_step_);
            sharp_ = nullptr;
        }
        if (!running()) return;
        if (frames_ != nullptr && last_frame_ >= 0 && next_ > 0) frames_->values.push_back(t - last_frame_);
        last_frame_ = t;
        if (last_step_synced_) finish();
    }

    void finish() {
        idle_.stop();
        auto done = std::move(done_);
        done_ = nullptr;
        done();
    }

    QQuickWindow& window_;
    QElapsedTimer clock_;
    QTimer idle_;
    std::vector<std::function<void()>> steps_;
    std::size_t next_ = 0;
    Figures* frames_ = nullptr;
    Figures* ui_block_ = nullptr;
    std::function<void()> done_;
    double last_frame_ = -1;
    bool last_step_synced_ = false;
    bool stepping_ = false;
    double last_step_ = 0;
    Figures* sharp_ = nullptr;
    std::function<bool()> sharp_shown_;
};

void send_mouse(QQuickWindow& window, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, at, window.mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &event);
}

void send_wheel(QQuickWindow& window, QPointF at, int delta_y) {
    QWheelEvent event(at, window.mapToGlobal(at), QPoint(), QPoint(0, delta_y), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&window, &event);
}

// A drag: press, then `steps` moves of `dx` px (and a quarter of it down), then release.
// It goes beyond the region of the last image, so plain images are rendered on the way.
std::vector<std::function<void()>> drag_steps(QQuickWindow& window, QPointF from, int steps, double dx) {
    std::vector<std::function<void()>> run;
    run.push_back([&window, from] { send_mouse(window, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton); });
    for (int i = 1; i <= steps; ++i) {
        const QPointF to = from + QPointF(i * dx, i * dx / 4);
        const bool last = i == steps;  // the button goes up with the last move
        run.push_back([&window, to, last] {
            send_mouse(window, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
            if (last) send_mouse(window, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        });
    }
    return run;
}

// Bursts of wheel steps in and out about points of the map.
std::vector<std::function<void()>> wheel_steps(QQuickWindow& window, QPointF centre, int bursts, int per_burst) {
    std::vector<std::function<void()>> run;
    for (int b = 0; b < bursts; ++b) {
        const int delta = b % 2 == 0 ? 120 : -120;
        const QPointF at = centre + QPointF(b % 3 * 80 - 80, b % 2 * 60 - 30);
        for (int i = 0; i < per_burst; ++i) run.push_back([&window, at, delta] { send_wheel(window, at, delta); });
    }
    return run;
}

// The longest time the UI thread went without turning its event loop, as seen by a timer that
// asks to run every millisecond; and each such gap, to tell which step it belonged to.
class StallProbe : public QObject {
public:
    struct Gap {
        double from, to;
    };
    explicit StallProbe(const QElapsedTimer& clock) : clock_(clock) {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    }
    void begin() {
        longest_ = 0;
        gaps_.clear();
        last_ = now();
        timer_.start();
    }
    double end() {
        tick();
        timer_.stop();
        return longest_;
    }
    // The longest gap that overlaps [from, to], or 0.
    double longest_within(double from, double to) const {
        double longest = 0;
        for (const Gap& g : gaps_) {
            if (g.to >= from && g.from <= to) longest = std::max(longest, g.to - g.from);
        }
        return longest;
    }

private:
    double now() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e6; }
    void tick() {
        const double t = now();
        longest_ = std::max(longest_, t - last_);
        if (t - last_ > 2) gaps_.push_back({last_, t});
        last_ = t;
    }

    QTimer timer_;
    const QElapsedTimer& clock_;
    double last_ = 0, longest_ = 0;
    std::vector<Gap> gaps_;
};

// The window's frames as the thread that draws them sees them: when each one's synchronisation
// with the items began and ended (the UI thread waits meanwhile) and when it was shown.
class FrameClock : public QObject {
public:
    struct Frame {
        double sync_begin = 0, sync_end = 0, shown = 0;
    };
    FrameClock(QQuickWindow& window, const QElapsedTimer& clock) : clock_(clock) {
        connect(&window, &QQuickWindow::beforeSynchronizing, this, [this] {
            const std::lock_guard lock(mutex_);
            frames_.push_back({now(), 0, 0});
        }, Qt::DirectConnection);
        connect(&window, &QQuickWindow::afterSynchronizing, this, [this] {
            const std::lock_guard lock(mutex_);
            if (!frames_.empty()) frames_.back().sync_end = now();
        }, Qt::DirectConnection);
        connect(&window, &QQuickWindow::frameSwapped, this, [this] {
            const std::lock_guard lock(mutex_);
            if (!frames_.empty()) frames_.back().shown = now();
        }, Qt::DirectConnection);
    }
    // Frames whose synchronisation has begun.
    std::size_t begun() const {
        const std::lock_guard lock(mutex_);
        return frames_.size();
    }
    // Frame `i` (0-based), once it has been shown.
    std::optional<Frame> shown(std::size_t i) const {
        const std::lock_guard lock(mutex_);
        if (i >= frames_.size() || frames_[i].shown == 0) return std::nullopt;
        return frames_[i];
    }

private:
    double now() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e6; }

    const QElapsedTimer& clock_;
    mutable std::mutex mutex_;
    std::vector<Frame> frames_;
};

// The QML engine's garbage collections, from the statistics it logs for each: when each ended
// and how long its marking and sweeping took.
class CollectionLog {
public:
    struct Collection {
        double end, ms;
    };
    // Before the QML engine exists: it reads whether to log once, when it is made.
    static void enable() {
        QLoggingCategory::setFilterRules(QStringLiteral("qt.qml.gc.allocatorStats=true"));
        qInstallMessageHandler(&CollectionLog::take);
    }
    // Collections are timed on `clock` from here on.
    static void start(const QElapsedTimer& clock) { clock_ = &clock; }
    static bool started() { return clock_ != nullptr; }
    // The longest collection that ended within [from, to], or 0.
    static double longest_within(double from, double to) {
        double longest = 0;
        for (const Collection& c : collections_) {
            if (c.end >= from && c.end <= to) longest = std::max(longest, c.ms);
        }
        return longest;
    }

    static int last_marked() { return last_marked_; }

private:
    // "Marked object in N us.", "N objects marked" and "Sweeped object in N us." in the
    // collector's own words.
    static void take(QtMsgType, const QMessageLogContext& context, const QString& text) {
        if (context.category == nullptr || std::strcmp(context.category, "qt.qml.gc.allocatorStats") != 0) {
            std::fprintf(stderr, "%s\n", qPrintable(text));
            return;
        }
        const QString line = text.simplified();
        if (line.endsWith(QStringLiteral(" objects marked"))) last_marked_ = line.section(QLatin1Char(' '), 0, 0).toInt();
        for (const QString& step : {QStringLiteral("Marked object in "), QStringLiteral("Sweeped object in ")}) {
            if (!line.startsWith(step)) continue;
            const double ms = line.mid(step.size()).section(QLatin1Char(' '), 0, 0).toDouble() / 1000.0;
            if (step.startsWith(QLatin1Char('M'))) pending_ms_ = ms;
            else if (clock_ != nullptr) collections_.push_back({static_cast<double>(clock_->nsecsElapsed()) / 1e6, pending_ms_ + ms});
        }
    }

    static inline const QElapsedTimer* clock_ = nullptr;
    static inline double pending_ms_ = 0;
    static inline int last_marked_ = 0;
    static inline std::vector<Collection> collections_;
};

// Runs `then` once the map's node layers show the model's rows (at once, or once the layers a
// change needs have been built aside and put in place) and a frame begun after that has been
// shown: with the time the new set took its place and that frame.
void when_shown(QQuickWindow& window, MapNodeLayers* layers, const FrameClock& frames, const QElapsedTimer& clock,
                std::function<void(double, FrameClock::Frame)> then) {
    const auto in_place = [&window, &frames, &clock, then] {
        const double placed = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        const std::size_t next = frames.begun();
        window.update();
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&frames, next, placed, connection, then] {
            const std::optional<FrameClock::Frame> frame = frames.shown(next);
            if (!frame) return;
            QObject::disconnect(*connection);
            QTimer::singleShot(0, [then, placed, frame] { then(placed, *frame); });
        }, Qt::QueuedConnection);
    };
    if (layers == nullptr || !layers->building()) {
        in_place();
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(layers, &MapNodeLayers::building_changed, layers, [layers, connection, in_place] {
        if (layers->building()) return;
        QObject::disconnect(*connection);
        in_place();
    });
}

void print(const char* what, Figures& f) {
    std::printf("%-34s median %6.2f ms  p95 %6.2f ms  max %6.2f ms  (%zu)\n", what, f.at(0.5), f.at(0.95), f.at(1.0),
                f.values.size());
}

}  // namespace
}  // namespace ostrel

int main(int argc, char** argv) {
    using namespace ostrel;
    // The renderer QT_QUICK_BACKEND names, with the render loop the program takes for it.
    select_renderer(gpu_renderer_chosen(env_text("QT_QUICK_BACKEND")));
    const bool gc_log = !qEnvironmentVariableIsEmpty("OSTREL_BENCH_GC");
    if (gc_log) CollectionLog::enable();
    QApplication app(argc, argv);
    const int exits = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10'000;
    int width = 1600, height = 900;
    if (argc > 2 && std::sscanf(argv[2], "%dx%d", &width, &height) != 2) return 2;
    // "recluster": only the fixed-zoom re-clustering, 40 changes instead of 8.
    const bool recluster_only = argc > 3 && std::strcmp(argv[3], "recluster") == 0;

    register_embedded_fonts();
    MainWindow facade;
    MainWindow::set_qml_instance(&facade);
    CommandQueue queue = make_command_queue();
    install_handlers(facade, queue.sender);

    store_catalogue_exits(generate_exits(exits));
    facade.set_current_exit_id((std::int64_t{1} << 32) + exits / 2);
    refilter_exits(facade);
    Relay entry;
    entry.country = "Sweden";
    entry.city = "Stockholm";
    entry.coords.latitude = 59.33;
    entry.coords.longitude = 18.07;
    show_entry_location(facade, entry);

    QQmlApplicationEngine engine;
    engine.addImportPath(QString::fromLatin1(QML_IMPORT_ROOT));
    add_image_providers(engine);
    engine.loadData(QString::fromLatin1(SCENE).arg(width).arg(height).toUtf8());
    if (engine.rootObjects().isEmpty()) return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    // The map takes what the list column and the divider leave, less the caption bar.
    const QPointF map_size(width - 421, height - 44);
    std::printf("exits %d, markers %d, route points %d, window %d x %d, map canvas %g x %g, %s scene graph\n", exits,
                facade.map_nodes().rowCount(), facade.route_points().rowCount(), width, height, map_size.x(),
                map_size.y(),
                qPrintable(window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software
                               ? QStringLiteral("software")
                               : QStringLiteral("OpenGL")));

    Driver driver(*window);
    Figures recluster;
    // The view the map last reported, and whether the image shown is sharp for it: images are
    // made off the UI thread and published when done.
    std::optional<MapRenderRequest> last_view;
    auto view_handler = facade.callbacks().request_map_image;
    facade.callbacks().request_map_image = [&, view_handler](float x, float y, float w, float h, float pw, float ph) {
        last_view = map_viewport_request(x, y, w, h, pw, ph, true);
        view_handler(x, y, w, h, pw, ph);
    };
    driver.set_sharp_shown([&] {
        const auto& shown = map_render_cache();
        return last_view && shown && shown->sharp &&
               map_render_serves(*shown, last_view->view, map_requested_resolution(*last_view), true);
    });
    // The window's zoom handler re-clusters the markers; timed with the work it posts.
    auto zoom_handler = facade.callbacks().map_zoom_changed;
    const auto timed_zoom = [&driver, zoom_handler](float zoom) {
        const double before = driver.now();
        zoom_handler(zoom);
        QCoreApplication::sendPostedEvents();
        return driver.now() - before;
    };
    facade.callbacks().map_zoom_changed = [&](float zoom) { recluster.values.push_back(timed_zoom(zoom)); };
    const QPointF centre(421 + map_size.x() / 2, map_size.y() / 2);
    Figures pan_frames, pan_ui, wheel_frames, wheel_ui, sharp, whole_wheel_frames, whole_wheel_ui;
    int drags = 0;
    std::function<void()> next_drag;
    // Markers merged for zoom 2 and split again for zoom 8, back and forth, one change at a
    // time: the same work each run, whatever the timing of the wheel phase did. Then one wheel
    // notch at that zoom, 8 to 10 and back, which re-clusters a few markers of thousands. For
    // each change: the zoom handler's own time, the longest the UI thread then went without
    // turning its event loop until the first frame with the new markers was shown, and how long
    // that took; and where the turn of the swap went: the turn that put the new set in place,
    // the first frame after it as the UI thread waited for it (its polish and synchronisation;
    // with the software scene graph its drawing too), the synchronisation alone and the drawing.
    struct Kind {
        explicit Kind(const char* n) : name(n) {}
        const char* name;
        Figures ui, stall, shown, swap_turn, first_frame_ui, first_sync, first_render, collection;
        void print_all() {
            print(name, ui);
            print("  longest UI stall until shown", stall);
            if (CollectionLog::started()) print("  longest garbage collection in it", collection);
            print("  new markers shown after", shown);
            print("  turn that puts them in place", swap_turn);
            print("  first frame after it, UI waits", first_frame_ui);
            print("  first frame: synchronisation", first_sync);
            print("  first frame: drawing", first_render);
        }
    };
    Kind merging{"re-clustering: merge 8 -> 2 (UI)"}, splitting{"re-clustering: split 2 -> 8 (UI)"},
        notch{"re-clustering: notch 8 <-> 10 (UI)"};
    struct Recluster {
        float zoom;
        Kind* kind;
    };
    std::vector<int> marker_counts;
    std::vector<Recluster> reclusters;
    const int changes = recluster_only ? 40 : 8;
    for (int i = 0; i < changes; ++i) reclusters.push_back({i % 2 == 0 ? 8.0f : 2.0f, i % 2 == 0 ? &splitting : &merging});
    for (int i = 0; i < changes; ++i) reclusters.push_back({i % 2 == 0 ? 10.0f : 8.0f, &notch});
    auto* layers = window->findChild<MapNodeLayers*>(QStringLiteral("map_node_layers"));
    StallProbe probe(driver.clock());
    FrameClock frames(*window, driver.clock());
    if (gc_log) CollectionLog::start(driver.clock());
    std::function<void(std::size_t)> recluster_at = [&](std::size_t i) {
        if (i == reclusters.size()) {
            print("wheel zoom: frame time", wheel_frames);
            print("wheel zoom: UI thread per step", wheel_ui);
            print("re-clustering after a zoom (UI)", recluster);
            merging.print_all();
            splitting.print_all();
            notch.print_all();
            std::printf("markers after each of those zoom changes:");
            for (const int n : marker_counts) std::printf(" %d", n);
            std::printf("\n");
            if (CollectionLog::started()) {
                engine.collectGarbage();
                std::printf("script heap at the end: %d live objects\n", CollectionLog::last_marked());
            }
            QCoreApplication::quit();
            return;
        }
        Kind& kind = *reclusters[i].kind;
        probe.begin();
        const double start = driver.now();
        kind.ui.values.push_back(timed_zoom(reclusters[i].zoom));
        // With OSTREL_BENCH_SHOTS naming a folder: the window while the first notch's markers are
        // being built (the split set they replace still on screen) and once they are shown.
        const QString shots = qEnvironmentVariable("OSTREL_BENCH_SHOTS");
        if (i == static_cast<std::size_t>(changes) && !shots.isEmpty()) {
            QTimer::singleShot(20, [&, shots] {
                window->grabWindow().save(shots + QStringLiteral("/recluster-during.png"));
                std::printf("shot during the build: building %d\n", layers != nullptr && layers->building());
                when_shown(*window, layers, frames, driver.clock(), [&, shots](double, FrameClock::Frame) {
                    window->grabWindow().save(shots + QStringLiteral("/recluster-after.png"));
                });
            });
        }
        when_shown(*window, layers, frames, driver.clock(), [&, i, start](double placed, FrameClock::Frame frame) {
            kind.shown.values.push_back(frame.shown - start);
            kind.stall.values.push_back(probe.end());
            kind.swap_turn.values.push_back(probe.longest_within(placed, placed));
            kind.first_frame_ui.values.push_back(probe.longest_within(frame.sync_begin, frame.sync_end));
            kind.first_sync.values.push_back(frame.sync_end - frame.sync_begin);
            kind.first_render.values.push_back(frame.shown - frame.sync_end);
            kind.collection.values.push_back(CollectionLog::longest_within(start, frame.shown));
            marker_counts.push_back(facade.map_nodes().rowCount());
            QTimer::singleShot(50, [&, i] { recluster_at(i + 1); });
        });
    };
    std::function<void()> recluster_phase = [&] { recluster_at(0); };
    std::function<void()> wheel_phase = [&] {
        // The pan figures first: the wheel phase can take long.
        print("wheel from whole world: frame time", whole_wheel_frames);
        print("wheel from whole world: UI per step", whole_wheel_ui);
        print("pan: frame time", pan_frames);
        print("pan: UI thread per move", pan_ui);
        print("last pan step to sharp image", sharp);
        driver.run(wheel_steps(*window, centre, 6, 6), &wheel_frames, &wheel_ui, nullptr,
                   [&] { QTimer::singleShot(500, recluster_phase); });
    };
    next_drag = [&] {
        if (recluster_only) {
            QTimer::singleShot(500, recluster_phase);
            return;
        }
        if (drags == 4) {
            wheel_phase();
            return;
        }
        ++drags;
        // Right, then left: each drag ends 600 px from where it began.
        const double dx = drags % 2 == 1 ? 6.0 : -6.0;
        driver.run(drag_steps(*window, centre - QPointF(dx * 50, 0), 100, dx), &pan_frames, &pan_ui, &sharp,
                   [&] { QTimer::singleShot(500, next_drag); });
    };
    // Settle zoomed in by six wheel steps (3.8x), so that a drag moves the map both ways.
    std::function<void()> settle = [&] {
        driver.run(wheel_steps(*window, centre, 1, 6), nullptr, nullptr, nullptr,
                   [&] { QTimer::singleShot(500, next_drag); });
    };
    // First, from the whole world, where every marker is on the canvas: in and back out again.
    QTimer::singleShot(1'000, [&] {
        if (recluster_only) {
            settle();
            return;
        }
        driver.run(wheel_steps(*window, centre, 4, 6), &whole_wheel_frames, &whole_wheel_ui, nullptr,
                   [&] { QTimer::singleShot(500, settle); });
    });
    bench::end_process(app.exec());
}
