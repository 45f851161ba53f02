// The exit picker with a generated catalogue on a real window: how many rows exist, how long a
// keystroke in the filter takes until its frame is on screen (the catalogue's refresh plus the
// frame), and the frame times of wheel and scroll-strip scrolling. Run under Xvfb:
//   exit_picker_frames [--exits N] [--sample] [--filter TEXT] [--width W] [--height H] [--grab out.png]
// --sample shows a small list of real places (for screenshots), --filter types a filter
// first; --grab writes the window's picture and ends.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/exit_catalogue.h"
#include "main/commands.h"
#include "main/handlers.h"
#include "main/renderer.h"
#include "support/end_process.h"
#include "support/generated_exits.h"
#include "ui/main_window.h"
#include "ui/window_host.h"

namespace ostrel {
namespace {

struct Options {
    int exits = 10000;
    bool sample = false;
    int width = 1100;
    int height = 720;
    std::string grab;
    std::string filter;
};

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc || (i < argc && std::strcmp(argv[i], "--sample") == 0); ++i) {
        const std::string a = argv[i];
        if (a == "--sample") o.sample = true;
        else if (a == "--exits") o.exits = std::atoi(argv[++i]);
        else if (a == "--width") o.width = std::atoi(argv[++i]);
        else if (a == "--height") o.height = std::atoi(argv[++i]);
        else if (a == "--grab") o.grab = argv[++i];
        else if (a == "--filter") o.filter = argv[++i];
    }
    return o;
}

// A small list of real places: several countries, one without a flag code, one exit current.
std::vector<Exit> sample_exits() {
    struct Row {
        const char* code;
        const char* country;
        const char* city;
        const char* name;
        std::optional<bool> residential;
    };
    const Row rows[] = {
        {"se", "Sweden", "Stockholm", "se-sto-wg-001", false},   {"se", "Sweden", "Malmö", "se-mma-wg-002", true},
        {"se", "Sweden", "Gothenburg", "se-got-wg-003", false},  {"de", "Germany", "Berlin", "de-ber-wg-101", false},
        {"de", "Germany", "Frankfurt", "de-fra-wg-102", true},    {"de", "Germany", "Munich", "de-muc-wg-103", {}},
        {"fr", "France", "Paris", "fr-par-wg-201", false},        {"fr", "France", "Marseille", "fr-mrs-wg-202", true},
        {"jp", "Japan", "Tokyo", "jp-tyo-wg-301", false},         {"jp", "Japan", "Osaka", "jp-osa-wg-302", true},
        {"us", "United States", "New York", "us-nyc-wg-401", false},
        {"us", "United States", "Los Angeles", "us-lax-wg-402", true},
        {"us", "United States", "Chicago", "us-chi-wg-403", false},
        {"br", "Brazil", "São Paulo", "br-sao-wg-501", true},     {"", "Atlantis", "Poseidonia", "at-pos-wg-601", {}},
        {"ch", "Switzerland", "Zurich", "ch-zrh-wg-701", false},  {"nl", "Netherlands", "Amsterdam", "nl-ams-wg-801", false},
    };
    std::vector<Exit> exits;
    std::int64_t id = (std::int64_t{1} << 53) + 1;
    for (const Row& r : rows) {
        Exit e;
        e.id = id++;
        e.country_code = r.code;
        e.country = r.country;
        e.city = r.city;
        e.moniker = r.name;
        e.state = "provisioned";
        e.residential = r.residential;
        exits.push_back(std::move(e));
    }
    return exits;
}

void wait_ms(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the loop until the window has put a new frame on screen.
void wait_for_frame(QQuickWindow* window) {
    QEventLoop loop;
    QObject::connect(window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    window->update();
    loop.exec();
}

struct Stats {
    double median = 0;
    double p95 = 0;
    double max = 0;
    double mean = 0;
};

Stats stats_of(std::vector<double> v) {
    Stats s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.median = v[v.size() / 2];
    s.p95 = v[std::min(v.size() - 1, v.size() * 95 / 100)];
    s.max = v.back();
    double sum = 0;
    for (double x : v) sum += x;
    s.mean = sum / static_cast<double>(v.size());
    return s;
}

// Items made by Loaders hang in the item tree, not always in the object tree.
QQuickItem* find_item(QQuickItem* from, const QString& name) {
    if (from->objectName() == name) return from;
    for (QQuickItem* child : from->childItems()) {
        if (QQuickItem* found = find_item(child, name)) return found;
    }
    return nullptr;
}

int instantiated_rows(QQuickItem* list) {
    auto* content = list->property("contentItem").value<QQuickItem*>();
    int n = 0;
    for (QQuickItem* child : content->childItems()) {
        // Shown rows and the ones the list keeps for reuse.
        if (QByteArray(child->metaObject()->className()).startsWith("ExitListRow")) ++n;
    }
    return n;
}

// Sends one event per frame, each after the previous frame was on screen; returns the time
// from each event that moved the list to its frame, in ms.
template <class MakeEvent>
std::vector<double> frame_times(QQuickWindow* window, int frames, MakeEvent make_event, int* max_rows,
                                QQuickItem* list) {
    std::vector<double> times;
    for (int i = 0; i < frames; ++i) {
        QEventLoop loop;
        QObject::connect(window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        QElapsedTimer t;
        t.start();
        const qreal before = list->property("contentY").toReal();
        make_event(i);
        // An event that moves nothing asks for no frame.
        if (list->property("contentY").toReal() == before) continue;
        loop.exec();
        times.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        *max_rows = std::max(*max_rows, instantiated_rows(list));
    }
    return times;
}

void print(const char* what, const Stats& s) {
    std::printf("%-34s median %7.2f ms  p95 %7.2f ms  max %7.2f ms  (%.0f frames/s at the mean)\n", what, s.median,
                s.p95, s.max, s.mean > 0 ? 1000.0 / s.mean : 0.0);
}

int run(int argc, char** argv) {
    const Options o = parse(argc, argv);
    const char* renderer = std::getenv("OSTREL_RENDERER");
    const bool gpu = gpu_renderer_chosen(renderer ? std::optional<std::string>(renderer) : std::nullopt);
    select_renderer(gpu);
    QApplication app(argc, argv);
    auto created = create_main_window();
    if (!created) {
        std::fprintf(stderr, "exit_picker_frames: %s\n", created.error().c_str());
        return 1;
    }
    MainWindow& w = **created;
    w.set_software_rendering(!gpu);
    CommandQueue queue = make_command_queue();
    install_handlers(w, queue.sender);
    w.callbacks().choose_exit = [&w](qint64 id) { w.set_pending_exit_id(id); };

    exit_catalogue() = ExitCatalogue();
    std::vector<Exit> exits = o.sample ? sample_exits() : generate_exits(o.exits);
    const std::int64_t current = exits[exits.size() / 3].id;
    store_catalogue_exits(exits);
    w.set_current_exit_id(current);
    w.set_search_text(QString::fromStdString(o.filter));
    refilter_exits(w);
    if (o.sample) {
        w.set_current_exit_key(QStringLiteral("de"));
        w.set_pending_exit_id(exits[0].id);
        w.set_busy(true);
        w.set_can_return_to_tunnel(true);
    }
    w.set_current_screen(Screen::ExitPicker);

    QQuickWindow* window = window_adapter();
    window->resize(o.width, o.height);
    window->show();
    wait_ms(500);
    wait_for_frame(window);

    if (!o.grab.empty()) {
        const QImage image = window->grabWindow();
        if (!image.save(QString::fromStdString(o.grab))) return 1;
        std::printf("exit_picker_frames: wrote %s (%dx%d)\n", o.grab.c_str(), image.width(), image.height());
        return 0;
    }

    QQuickItem* root = window->contentItem();
    auto* list = find_item(root, QStringLiteral("exit_list"));
    auto* field = find_item(root, QStringLiteral("text_input"));
    if (list == nullptr || field == nullptr) {
        std::fprintf(stderr, "exit_picker_frames: the exit list is missing\n");
        return 1;
    }
    int max_rows = instantiated_rows(list);
    std::printf("exits %d, rows in the model %d, window %dx%d, list %gx%g px\n", o.exits,
                w.exit_rows().rowCount(), o.width, o.height, list->width(), list->height());

    // Keystrokes: each goes through the field, the handler refreshes the catalogue, then the
    // frame with the new rows. "city" matches every exit and opens every group.
    field->forceActiveFocus();
    std::vector<double> refresh;
    std::vector<double> to_frame;
    const QString typed = QStringLiteral("city 1");
    for (int round = 0; round < 3; ++round) {
        for (int k = 0; k <= typed.size(); ++k) {
            const bool erase = k == typed.size();
            QKeyEvent press(QEvent::KeyPress, erase ? Qt::Key_Backspace : Qt::Key_unknown, Qt::NoModifier,
                            erase ? QString() : typed.mid(k, 1));
            QEventLoop loop;
            QObject::connect(window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
            QTimer::singleShot(5000, &loop, &QEventLoop::quit);
            QElapsedTimer t;
            t.start();
            QCoreApplication::sendEvent(window, &press);
            refresh.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
            loop.exec();
            to_frame.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
            max_rows = std::max(max_rows, instantiated_rows(list));
        }
        // Back to "city" for the next round: all groups open.
        for (int k = 0; k < 1; ++k) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &press);
        }
        w.set_search_text(QString());
        refilter_exits(w);
        wait_for_frame(window);
    }
    // The same refreshes with no view on the rows: the catalogue's own share.
    {
        MainWindow bare;
        std::vector<double> alone;
        for (int round = 0; round < 3; ++round) {
            for (int k = 1; k <= typed.size() + 1; ++k) {
                bare.set_search_text(k <= typed.size() ? typed.left(k) : typed.left(typed.size() - 1));
                QElapsedTimer t;
                t.start();
                refilter_exits(bare);
                alone.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
            }
            bare.set_search_text(QString());
            refilter_exits(bare);
        }
        print("keystroke: catalogue alone", stats_of(alone));
    }
    print("keystroke: handler with the view", stats_of(refresh));
    print("keystroke: refresh + frame", stats_of(to_frame));

    // Scrolling through the whole opened list ("city" keeps every group open).
    w.set_search_text(QStringLiteral("city"));
    refilter_exits(w);
    wait_for_frame(window);
    std::printf("rows in the model while scrolling: %d\n", w.exit_rows().rowCount());
    const QPointF over_list = list->mapToScene(QPointF(list->width() / 2, list->height() / 2));
    const auto wheel = [&](int) {
        QWheelEvent e(over_list, window->mapToGlobal(over_list), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window, &e);
    };
    print("wheel, one row a frame", stats_of(frame_times(window, 600, wheel, &max_rows, list)));

    auto* strip = find_item(root, QStringLiteral("scroll_strip_touch"));
    if (strip != nullptr) {
        // From the top, the pointer on the thumb: each pixel down the strip is a new offset.
        list->setProperty("contentY", list->property("originY"));
        field->setFocus(false);
        wait_for_frame(window);
        const QPointF top = strip->mapToScene(QPointF(5, 11));
        QMouseEvent down(QEvent::MouseButtonPress, top, window->mapToGlobal(top), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(window, &down);
        const int travel = std::max(1, static_cast<int>(strip->height()) - 22);
        const auto drag = [&](int i) {
            // Down the whole strip and back, a pixel step per frame.
            const int p = i % (2 * travel);
            const double y = 11 + (p <= travel ? p : 2 * travel - p);
            const QPointF at = strip->mapToScene(QPointF(5, y));
            QMouseEvent move(QEvent::MouseMove, at, window->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(window, &move);
        };
        print("strip drag, one pixel a frame", stats_of(frame_times(window, 600, drag, &max_rows, list)));
        QMouseEvent up(QEvent::MouseButtonRelease, top, window->mapToGlobal(top), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QCoreApplication::sendEvent(window, &up);
    }
    std::printf("rows created at most: %d (viewport %.0f px = %.1f rows)\n", max_rows, list->height(),
                list->height() / 44.0);
    bench::end_process(0);
}

}  // namespace
}  // namespace ostrel

int main(int argc, char** argv) {
    // Detached threads (the tunnel status and worker are not started here, but the toolkit's
    // own may be) must not meet static destructors: end as the program does.
    ostrel::bench::end_process(ostrel::run(argc, argv));
}
