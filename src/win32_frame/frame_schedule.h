#pragma once
// The two retry chains of the frame, on the host's one-shot UI timers: the frame set-up waits
// for the native window, and the tray icon is added again while the shell refuses it.

#include <functional>
#include <memory>

#include "win32_frame/frame_host.h"

namespace ostrel {

// Installs the Win32 frame on the window's handle (steps that need Win32; the Qt-free frame
// code provides it).
using InstallFrame = std::function<void(const std::shared_ptr<FrameHost>& host, void* hwnd, bool translucent)>;

// While the host reports no native window, tries again every FRAME_SETUP_RETRY_DELAY, at most
// FRAME_SETUP_RETRY_LIMIT times. With a Win32 handle it installs the frame once; then, and also
// for a handle of another kind or when the retries are spent, it shows the window. When showing
// fails the fallback runs once. A retry whose window is gone does nothing.
void setup_window_frame(const std::shared_ptr<FrameHost>& host, bool translucent, std::function<void()> fallback,
                        InstallFrame install);

// Adds the tray icon on the window's Win32 handle; while the add fails, tries again every
// TRAY_RETRY_DELAY, `retries` more times. Nothing without a Win32 handle.
using AddTrayIcon = std::function<bool(void* hwnd)>;
void ensure_tray_icon(const std::shared_ptr<FrameHost>& host, unsigned retries, AddTrayIcon add);

}  // namespace ostrel
