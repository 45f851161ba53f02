#include <QGuiApplication>
#include <QQuickWindow>
#include <QSurfaceFormat>

#include <memory>

#include "ui/main_window.h"
#include "ui/window_host.h"
#include "win32_frame/frame_qt_host.h"
#include "win32_frame/frame_win32_api.h"
#include "win32_frame/window_frame.h"

// The whole Qt side of the Win32 frame: a FrameHost over MainWindow and its QQuickWindow. The
// frame, the tray icon and the window procedure are Qt-free code (frame_win32_api.h).
namespace ostrel {
namespace {

class QtFrameHost final : public QtFrameHostBase {
public:
    using QtFrameHostBase::QtFrameHostBase;

    NativeWindow native_window() override {
        QQuickWindow* w = window_adapter();
        if (window_.upgrade() == nullptr || w == nullptr) return {};
        const WId id = w->winId();  // makes the platform window when there is none yet
        if (id == 0) return {};
        if (QGuiApplication::platformName() != QLatin1String("windows")) return {NativeWindow::Kind::Other, nullptr};
        return {NativeWindow::Kind::Win32, reinterpret_cast<void*>(id)};
    }

    bool show_window() override { return show_maximized(); }
};

std::shared_ptr<QtFrameHost>& frame_host() {
    static std::shared_ptr<QtFrameHost> host;
    return host;
}

// With the OpenGL renderer the desktop shows through the transparent parts of the scene: the
// surface needs an alpha channel before its platform window is made.
void prepare_translucent_surface() {
    QQuickWindow* w = window_adapter();
    if (w == nullptr || w->handle() != nullptr) return;
    QSurfaceFormat format = w->format();
    format.setAlphaBufferSize(8);
    w->setFormat(format);
    w->setColor(Qt::transparent);
}

}  // namespace

void setup_window_frame(MainWindow& window, bool translucent, void (*fallback)(), void (*quit)(),
                        void (*tunnel_down)()) {
    if (translucent) prepare_translucent_surface();
    frame_host() = std::make_shared<QtFrameHost>(WeakWindow::of(window), quit, tunnel_down);
    win32::setup_window_frame(frame_host(), translucent, fallback);
}

void set_tray_tooltip(MainWindow&, const std::string& text) {
    if (frame_host()) win32::set_tray_tooltip(*frame_host(), text);
}

void remove_tray_icon() {
    if (frame_host()) win32::remove_tray_icon(*frame_host());
}

}  // namespace ostrel
