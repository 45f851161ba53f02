#pragma once
// The one way the running program is asked to end.

namespace ostrel {

// Ends the UI event loop, after which the shutdown steps run: the window is hidden and the
// tunnel brought down. Safe from any thread (it posts to the UI thread); does nothing once the
// event loop has returned. The tray's "Close", a quit request of another copy, the end of the
// user's session and the system's quit signals all come here.
void request_app_quit();

// Routes a lost display connection to an end of its own: the tunnel is brought down within the
// crash path's bound, the quit socket removed, and the process ends with status 1 without
// running static destructors under the threads that still run. Called once the toolkit has
// opened the display.
void end_program_on_lost_display();

// Routes the system's quit signals (SIGTERM, SIGINT, SIGHUP; the console control events on
// Windows) to `request_app_quit`.
void route_system_quit_signals();

}  // namespace ostrel
