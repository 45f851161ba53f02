#include "main/app_quit.h"

#include <QCoreApplication>

#include "ui/ui_dispatch.h"
#include "platform/quit_signals.h"

namespace ostrel {

void request_app_quit() {
    (void)post_to_ui([] { QCoreApplication::quit(); });
}

void route_system_quit_signals() {
    // Without the route a signal ends the process at once, tunnel up: nothing better to do.
    (void)route_quit_signals(request_app_quit);
}

}  // namespace ostrel
