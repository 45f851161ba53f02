/*
 * Forwards frame requests to the Qt window and to the two routines given at construction. The weak
 * window is upgraded anew in each call that uses it, so property writes become no-ops once the
 * main window is gone.
 */
#include "win32_frame/frame_qt_host.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QTimer>

#include "ui/main_window.h"
#include "ui/window_host.h"

namespace ostrel {

bool QtFrameHostBase::window_alive() { return window_.upgrade() != nullptr; }

std::optional<CaptionOutputs> QtFrameHostBase::caption_outputs() {
    MainWindow* m = window_.upgrade();
    if (m == nullptr) return std::nullopt;
    return CaptionOutputs{m->status_pill_left(), m->status_pill_right(), m->account_button_width()};
}

void QtFrameHostBase::set_hovered_caption_button(int button) {
    if (MainWindow* m = window_.upgrade()) m->set_hovered_caption_button(button);
}

void QtFrameHostBase::set_window_maximized(bool maximized) {
    if (MainWindow* m = window_.upgrade()) m->set_window_maximized(maximized);
}

bool QtFrameHostBase::show_maximized() {
    QQuickWindow* w = window_adapter();
    if (w == nullptr) return false;
    // The state is added before show(), keeping other state flags, so that the first showing is
    // already asked to be maximised.
    w->setWindowStates(w->windowStates() | Qt::WindowMaximized);
    w->show();
    return w->isVisible();
}

void QtFrameHostBase::quit_event_loop() { quit_(); }

void QtFrameHostBase::ensure_tunnel_down() { tunnel_down_(); }

void QtFrameHostBase::call_later(std::chrono::milliseconds delay, std::function<void()> task) {
    // The application object as context runs the task on its thread, and drops it if the
    // application is destroyed first.
    QTimer::singleShot(delay, QCoreApplication::instance(), std::move(task));
}

}  // namespace ostrel
