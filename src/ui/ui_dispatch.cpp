#include "ui/ui_dispatch.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include <memory>
#include <mutex>

namespace ostrel {
namespace {

struct Gate {
    std::mutex mutex;
    std::unique_ptr<QObject> dispatcher;  // lives on the UI thread
    bool open = false;
};

// Never destroyed: background threads post through it until the process ends.
Gate& gate() {
    static Gate* const g = new Gate;
    return *g;
}

}  // namespace

void open_ui_gate() {
    Gate& g = gate();
    std::lock_guard lock(g.mutex);
    if (!g.dispatcher) g.dispatcher = std::make_unique<QObject>();
    g.open = true;
}

void close_ui_gate() {
    Gate& g = gate();
    std::lock_guard lock(g.mutex);
    g.open = false;
}

bool post_to_ui(std::function<void()> task) {
    Gate& g = gate();
    std::lock_guard lock(g.mutex);
    if (!g.open || !g.dispatcher || QCoreApplication::instance() == nullptr) return false;
    return QMetaObject::invokeMethod(g.dispatcher.get(), std::move(task), Qt::QueuedConnection);
}

}  // namespace ostrel
