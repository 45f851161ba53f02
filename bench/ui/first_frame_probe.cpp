/*
 * Times a program's start from inside it. A routine run while the application object is being
 * built arms a timer, which polls until a Qt Quick window exists. The first swapped frame is then
 * stamped on the thread that swapped it, and the printing, the optional image and the delayed
 * memory reading follow on the window's own thread.
 */
#include "first_frame_probe.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QQuickWindow>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

namespace ostrel::bench {
namespace {

constexpr int MEMORY_DELAY_MS = 3000;

// Zero means no frame yet; the swap from zero succeeds once, so later frames cannot change the
// time.
std::atomic<long long> first_frame_ns{0};

long long monotonic_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

long resident_kb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        // Drops the rest of the line, so that the next word read is a label and not a value.
        status.ignore(1 << 12, '\n');
    }
    return -1;
}

void report_memory_and_quit() {
    std::printf("rss_kb %ld\n", resident_kb());
    std::fflush(stdout);
    QCoreApplication::quit();
}

// The first frame is swapped on the render thread: its time is taken there.
void watch(QQuickWindow* window) {
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [window] {
            long long expected = 0;
            if (!first_frame_ns.compare_exchange_strong(expected, monotonic_ns())) return;
            // Runs on the window's thread, queued if the frame came from another: grabWindow and
            // the timer belong there.
            QMetaObject::invokeMethod(window, [window] {
                std::printf("first_frame_ns %lld\n", first_frame_ns.load());
                std::fflush(stdout);
                // The scene of the first frame, to compare two builds' first frames.
                const QString image = qEnvironmentVariable("OSTREL_BENCH_FIRST_FRAME_IMAGE");
                if (!image.isEmpty()) window->grabWindow().save(image);
                // Counting runs (perf stat, callgrind) measure the start alone.
                if (qEnvironmentVariableIsSet("OSTREL_BENCH_EXIT_AT_FIRST_FRAME")) std::_Exit(0);
                QTimer::singleShot(MEMORY_DELAY_MS, &report_memory_and_quit);
            });
        },
        Qt::DirectConnection);
}

void find_window() {
    for (QWindow* w : QGuiApplication::topLevelWindows()) {
        if (auto* quick = qobject_cast<QQuickWindow*>(w)) {
            watch(quick);
            return;
        }
    }
    // No Qt Quick window yet: looks again in 1 ms, leaving the event loop free to create it.
    QTimer::singleShot(1, &find_window);
}

// The application is only half built here, so the search waits for the event loop.
void on_application_made() { QTimer::singleShot(0, &find_window); }

}  // namespace

void install_first_frame_probe() { qAddPreRoutine(&on_application_made); }

}  // namespace ostrel::bench
