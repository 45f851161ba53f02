#include "win32_frame/frame_qt_host.h"

#include <QCoreApplication>
#include <QTimer>

namespace ostrel {

bool QtFrameHostBase::window_alive() { return window_.upgrade() != nullptr; }

void QtFrameHostBase::quit_event_loop() { quit_(); }

void QtFrameHostBase::ensure_tunnel_down() { tunnel_down_(); }

void QtFrameHostBase::call_later(std::chrono::milliseconds delay, std::function<void()> task) {
    QTimer::singleShot(delay, QCoreApplication::instance(), std::move(task));
}

}  // namespace ostrel
