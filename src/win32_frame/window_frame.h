#pragma once
// The window frame and tray icon: set up once the event loop runs, then the quit requests.

#include <string>

namespace ostrel {

class MainWindow;

// Waits for the native window (retrying every FRAME_SETUP_RETRY_DELAY_MS), installs the frame
// and the tray icon, and shows the window. When showing fails, calls the fallback.
void setup_window_frame(MainWindow& window, bool translucent, void (*fallback)());

inline constexpr int FRAME_SETUP_RETRY_DELAY_MS = 8;

// Replaces the tray icon's tooltip (the first 127 UTF-16 units); nothing before the frame exists.
void set_tray_tooltip(MainWindow& window, const std::string& text);

// The quit request (tray "Close", a second copy's "--quit"): removes the tray icon and ends
// the event loop. UI thread only.
void quit_from_frame();

}  // namespace ostrel
