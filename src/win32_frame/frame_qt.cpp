/*
 * Sets up the Qt window and its tray icon, and keeps the tray objects in one function-local static
 * state. Set-up waits until window_adapter() gives a window, then prepares it, installs the tray,
 * starts the quit listener and shows the window. Tray clicks and menu entries lead back to
 * show_main_window or quit_from_frame.
 */
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QQuickWindow>
#include <QSystemTrayIcon>
#include <QTimer>

#include <memory>

#include "main/ui_dispatch.h"
#include "main/weak_window.h"
#include "platform/instance_quit.h"
#include "ui/main_window.h"
#include "ui/window_host.h"
#include "win32_frame/window_frame.h"

// The frame where Win32 is not: a Qt window shown as it is, a tray icon where the desktop
// has a tray, and the per-user quit socket in place of the quit window message.
namespace ostrel {
namespace {

constexpr int TOOLTIP_LIMIT = 127;

struct FrameState {
    WeakWindow window;
    std::unique_ptr<QSystemTrayIcon> tray;
    std::unique_ptr<QMenu> menu;
};

FrameState& frame() {
    static FrameState state;
    return state;
}

void show_main_window() {
    if (QQuickWindow* w = window_adapter()) {
        w->show();
        w->raise();
        w->requestActivate();
    }
}

void install_tray_icon() {
    // Without a tray the pointer stays empty, which the tooltip and quit routines check.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    FrameState& f = frame();
    f.menu = std::make_unique<QMenu>();
    QObject::connect(f.menu->addAction(QStringLiteral("Open OstrelVPN")), &QAction::triggered, &show_main_window);
    QObject::connect(f.menu->addAction(QStringLiteral("Close")), &QAction::triggered, &quit_from_frame);
    f.tray = std::make_unique<QSystemTrayIcon>(QIcon(QStringLiteral(":/ui/assets/logo.svg")));
    f.tray->setContextMenu(f.menu.get());
    f.tray->setToolTip(QStringLiteral("OstrelVPN"));
    QObject::connect(f.tray.get(), &QSystemTrayIcon::activated, [](QSystemTrayIcon::ActivationReason reason) {
        // Other activation reasons are ignored; the context menu is opened by the icon itself.
        if (reason == QSystemTrayIcon::Trigger) show_main_window();
    });
    f.tray->show();
}

}  // namespace

void setup_window_frame(MainWindow& window, bool translucent, void (*fallback)()) {
    QQuickWindow* native = window_adapter();
    if (native == nullptr) {
        const WeakWindow weak = WeakWindow::of(window);
        // The timer holds a weak reference, so a window destroyed during the delay ends the
        // retries instead of being used.
        QTimer::singleShot(FRAME_SETUP_RETRY_DELAY_MS, [weak, translucent, fallback] {
            if (MainWindow* w = weak.upgrade()) setup_window_frame(*w, translucent, fallback);
        });
        return;
    }
    frame().window = WeakWindow::of(window);
    // Flag and colour are set before the first show, so the window does not appear framed first.
    native->setFlag(Qt::FramelessWindowHint, true);
    if (translucent) native->setColor(Qt::transparent);
    install_tray_icon();
    // The quit routine touches Qt objects, so the listener hands it to post_to_ui rather than
    // calling it directly.
    start_quit_listener([] { post_to_ui(&quit_from_frame); });
    show_main_window();
    if (!native->isVisible()) fallback();
}

void set_tray_tooltip(MainWindow&, const std::string& text) {
    FrameState& f = frame();
    if (!f.tray) return;
    // The limit counts UTF-16 units, as QString does.
    f.tray->setToolTip(QString::fromStdString(text).left(TOOLTIP_LIMIT));
}

void quit_from_frame() {
    FrameState& f = frame();
    // Hidden and destroyed before the loop is told to quit, so no icon outlives the program's
    // window.
    if (f.tray) f.tray->hide();
    f.tray.reset();
    QCoreApplication::quit();
}

}  // namespace ostrel
