#pragma once
// The system's requests to end the program, turned into one call of the program's own quit path.
// Linux: SIGTERM (a service stop, a logout), SIGINT and SIGHUP. Windows: the console control
// events (Ctrl+C, Ctrl+Break, console closed, logoff, shutdown). The window's own end-of-session
// message is handled by the window frame, which calls the same quit path.

#include <chrono>
#include <functional>

#include "common/result.h"

namespace ostrel {

// How long the handler of a closing console, a logoff or a shutdown holds the system back
// (Windows ends the process once it returns) while the quit path brings the tunnel down.
inline constexpr std::chrono::seconds QUIT_SIGNAL_GRACE{10};

// From now on each such request runs `on_quit` on a thread of the platform layer, never inside
// a signal handler, so `on_quit` may take locks and post to the UI thread. Installed once.
Status<> route_quit_signals(std::function<void()> on_quit);

}  // namespace ostrel
