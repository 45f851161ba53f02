#include "platform/quit_signals.h"

#include <windows.h>

#include <thread>

#include "platform/os_error.h"
#include "platform/windows/console_events.h"

// The system runs a console control handler on a thread of its own, so the quit path can run
// there directly.
namespace ostrel {
namespace {

std::function<void()>& quit_path() {
    static std::function<void()> path;
    return path;
}

}  // namespace

BOOL WINAPI win::on_console_event(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            quit_path()();
            return TRUE;  // the quit path ends the process
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            // Windows ends the process as soon as this returns: the quit path gets its time
            // (the process normally ends during this pause).
            quit_path()();
            std::this_thread::sleep_for(QUIT_SIGNAL_GRACE);
            return TRUE;
        default: return FALSE;
    }
}

Status<> route_quit_signals(std::function<void()> on_quit) {
    if (quit_path()) return fail("the quit signals are routed already");
    quit_path() = std::move(on_quit);
    if (!SetConsoleCtrlHandler(win::on_console_event, TRUE)) return fail(last_os_error_text());
    return ok_status();
}

}  // namespace ostrel
