#pragma once
// What the toolkit glue calls of the Win32 frame. No Windows header here: the glue stays
// toolkit code and reaches the native window only through its FrameHost.

#include <functional>
#include <memory>
#include <string_view>

#include "win32_frame/frame_host.h"

namespace ostrel::win32 {

// Waits for the native window (the host's one-shot timers), installs the frame, the window
// icons and the tray icon on it, and shows the window; the fallback runs when showing fails.
void setup_window_frame(const std::shared_ptr<FrameHost>& host, bool translucent, std::function<void()> fallback);

// NIM_MODIFY of the tooltip; nothing without a Win32 handle, failures ignored.
void set_tray_tooltip(FrameHost& host, std::string_view text);

// NIM_DELETE of the tray icon of the host's window; nothing without a Win32 handle.
void remove_tray_icon(FrameHost& host);

}  // namespace ostrel::win32
