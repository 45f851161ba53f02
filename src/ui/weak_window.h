#pragma once
// A weak handle of MainWindow bound to the UI thread: it yields the window only on the thread
// that made it and only while the window lives. Cheap to copy; any thread may hold one.

#include <QPointer>

#include <thread>

#include "ui/main_window.h"

namespace ostrel {

class WeakWindow {
public:
    WeakWindow() = default;

    // Made on the thread that owns the window (the UI thread).
    static WeakWindow of(MainWindow& window) { return WeakWindow(std::this_thread::get_id(), &window); }

    // The window, or nullptr off the owner thread or once the window is gone.
    MainWindow* upgrade() const {
        if (std::this_thread::get_id() != owner_) return nullptr;
        return window_.data();
    }

private:
    WeakWindow(std::thread::id owner, MainWindow* window) : owner_(owner), window_(window) {}

    std::thread::id owner_;
    QPointer<MainWindow> window_;
};

}  // namespace ostrel
