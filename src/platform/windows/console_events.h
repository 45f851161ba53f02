#pragma once
// The console control handler that `route_quit_signals` installs, named for the tests.

#include <windows.h>

namespace ostrel::win {

// Runs the quit path for Ctrl+C, Ctrl+Break, a closing console, logoff and shutdown; TRUE for
// those (handled), FALSE for any other event.
BOOL WINAPI on_console_event(DWORD event);

}  // namespace ostrel::win
