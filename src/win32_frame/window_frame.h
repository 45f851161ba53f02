#pragma once
// The window frame and tray icon as the application core calls them, on the UI thread.

#include <string>

namespace ostrel {

class MainWindow;

// Waits for the native window, installs the frame and the tray icon, and shows the window.
// When showing fails, calls the fallback. The tray's "Close", a quit request of another copy
// and the end of the session end the program through `quit`, the program's one quit routine;
// the end of the session first brings the tunnel down through `tunnel_down`.
void setup_window_frame(MainWindow& window, bool translucent, void (*fallback)(), void (*quit)(),
                        void (*tunnel_down)());

// Replaces the tray icon's tooltip (the first 127 UTF-16 units); nothing before the frame exists.
void set_tray_tooltip(MainWindow& window, const std::string& text);

// Removes the tray icon at once, before the process ends on its own (the relaunch).
void remove_tray_icon();

}  // namespace ostrel
