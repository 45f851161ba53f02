#include "main/app_quit.h"

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/crash_handlers.h"
#include "platform/display_loss.h"
#include "platform/instance_quit.h"
#include "platform/quit_signals.h"
#include "ui/ui_dispatch.h"

namespace ostrel {
namespace {

[[noreturn]] void end_on_lost_display() {
    // Xlib and the toolkit may both see the loss, on two threads: the first one ends the process.
    static std::atomic<bool> ending{false};
    if (ending.exchange(true)) {
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    }
    std::fputs("Error: the connection to the display was lost\n", stderr);
    // The event loop cannot run any more, so no ordinary shutdown: the crash path's watcher
    // brings the tunnel down, bounded as for a crash.
    (void)run_crash_path();
    stop_quit_listener();
    std::fflush(nullptr);
    std::_Exit(1);
}

QtMessageHandler previous_message_handler = nullptr;

// The X11 back-end reports a broken connection with this warning and then calls exit() itself:
// the warning is the last moment the program gets.
void watch_for_lost_display(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (previous_message_handler != nullptr) previous_message_handler(type, context, message);
    if (type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke"))) end_on_lost_display();
}

}  // namespace

void request_app_quit() {
    (void)post_to_ui([] { QCoreApplication::quit(); });
}

void end_program_on_lost_display() {
    route_display_loss(&end_on_lost_display);  // Xlib's fatal I/O error
    previous_message_handler = qInstallMessageHandler(&watch_for_lost_display);
}

void route_system_quit_signals() {
    // Without the route a signal ends the process at once, tunnel up: nothing better to do.
    (void)route_quit_signals(request_app_quit);
}

}  // namespace ostrel
