#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QQuickWindow>
#include <QSystemTrayIcon>

#include <memory>

#include "platform/instance_quit.h"
#include "ui/main_window.h"
#include "ui/ui_dispatch.h"
#include "ui/weak_window.h"
#include "ui/window_host.h"
#include "win32_frame/caption_pointer_linux.h"
#include "win32_frame/frame_math.h"
#include "win32_frame/frame_qt_host.h"
#include "win32_frame/frame_quit.h"
#include "win32_frame/frame_schedule.h"
#include "win32_frame/window_frame.h"

// The frame where Win32 is not: the toolkit's window is "another kind" of native window, so the
// shared set-up shows it without a Win32 frame; showing makes it frameless with the Win32 frame's
// caption, buttons and resize bands (caption_pointer_linux.h), opens it maximised, puts up a
// tray icon where the desktop has a tray, and listens on the per-user quit socket in place of
// the quit window message.
namespace ostrel {
namespace {

struct Tray {
    std::unique_ptr<QSystemTrayIcon> icon;
    std::unique_ptr<QMenu> menu;
};

Tray& tray() {
    static Tray t;
    return t;
}

void hide_tray_icon() {
    Tray& t = tray();
    if (t.icon) t.icon->hide();
    t.icon.reset();
}

void show_main_window() {
    if (QQuickWindow* w = window_adapter()) {
        w->show();
        if (w->windowStates() & Qt::WindowMinimized) w->setWindowStates(w->windowStates() & ~Qt::WindowMinimized);
        w->raise();
        w->requestActivate();
    }
}

class StandInHost final : public QtFrameHostBase {
public:
    StandInHost(const WeakWindow& window, bool translucent, void (*quit)(), void (*tunnel_down)())
        : QtFrameHostBase(window, quit, tunnel_down), translucent_(translucent) {}

    NativeWindow native_window() override {
        if (window_.upgrade() == nullptr || window_adapter() == nullptr) return {};
        return {NativeWindow::Kind::Other, nullptr};
    }
    bool show_window() override;

private:
    bool translucent_;
    QPointer<CaptionPointer> pointer_;  // a child of the window
};

std::shared_ptr<StandInHost>& host() {
    static std::shared_ptr<StandInHost> h;
    return h;
}

void quit_requested() {
    if (host()) quit_from_frame(*host(), &hide_tray_icon);
}

// Puts the tray icon up when there is none yet and the desktop has a tray now; whether the icon
// is up.
bool install_tray_icon() {
    Tray& t = tray();
    if (t.icon) return QSystemTrayIcon::isSystemTrayAvailable();
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
    t.menu = std::make_unique<QMenu>();
    QObject::connect(t.menu->addAction(QString::fromUtf8(TRAY_MENU_OPEN_TEXT)), &QAction::triggered, &show_main_window);
    QObject::connect(t.menu->addAction(QString::fromUtf8(TRAY_MENU_CLOSE_TEXT)), &QAction::triggered, &quit_requested);
    // Both sizes of the logo: the tray scales the nearest larger one to its own size.
    QIcon logo(QStringLiteral(":/ui/assets/logo.png"));
    logo.addFile(QStringLiteral(":/ui/assets/logo@2x.png"));
    t.icon = std::make_unique<QSystemTrayIcon>(logo);
    t.icon->setContextMenu(t.menu.get());
    t.icon->setToolTip(QString::fromUtf8(APP_TITLE));
    QObject::connect(t.icon.get(), &QSystemTrayIcon::activated, [](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) show_main_window();
    });
    t.icon->show();
    return true;
}

// Closing hides the window to the tray, whose Open brings it back. Where the desktop has no
// tray, a hidden window could never come back while the program and its tunnel go on unseen:
// there closing minimises it.
void close_main_window() {
    QQuickWindow* w = window_adapter();
    if (w == nullptr) return;
    if (install_tray_icon()) {
        w->hide();
    } else {
        w->setWindowStates(w->windowStates() | Qt::WindowMinimized);
    }
}

bool StandInHost::show_window() {
    QQuickWindow* native = window_adapter();
    if (native == nullptr) return false;
    native->setFlag(Qt::FramelessWindowHint, true);
    if (translucent_) native->setColor(Qt::transparent);
    if (!pointer_) {
        pointer_ = new CaptionPointer(*native, *this, &close_main_window);
        QObject::connect(native, &QWindow::windowStateChanged, pointer_, [this](Qt::WindowState state) {
            set_window_maximized(state == Qt::WindowMaximized);
        });
    }
    install_tray_icon();
    start_quit_listener([] { post_to_ui(&quit_requested); });
    // The state before the first showing, as the Win32 frame records it, then the window opens
    // maximised as it does there.
    set_window_maximized((native->windowStates() & Qt::WindowMaximized) != 0);
    const bool shown = show_maximized();
    // Showing the QML window drops the maximised state it was given: it is asked for once more,
    // and again when the window is first exposed, as the Win32 frame's one-shot maximise does.
    native->setWindowStates(native->windowStates() | Qt::WindowMaximized);
    pointer_->maximize_when_exposed();
    return shown;
}

}  // namespace

void setup_window_frame(MainWindow& window, bool translucent, void (*fallback)(), void (*quit)(),
                        void (*tunnel_down)()) {
    host() = std::make_shared<StandInHost>(WeakWindow::of(window), translucent, quit, tunnel_down);
    // No Win32 handle here, so the installer is never called.
    setup_window_frame(host(), translucent, fallback, [](const std::shared_ptr<FrameHost>&, void*, bool) {});
}

void remove_tray_icon() { hide_tray_icon(); }

void set_tray_tooltip(MainWindow&, const std::string& text) {
    Tray& t = tray();
    if (!t.icon) return;
    const auto tip = encode_tray_tip(text);
    t.icon->setToolTip(QString::fromUtf16(tip.data()));
}

}  // namespace ostrel
