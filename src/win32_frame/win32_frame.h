#pragma once
// The Win32 frame of the main window: set-up, glass and the subclass window procedure.
// Windows only; the toolkit is reached through the FrameHost alone.

#include <windows.h>

#include <functional>
#include <memory>

#include "win32_frame/frame_constants.h"
#include "win32_frame/frame_host.h"
#include "win32_frame/frame_win32_api.h"

namespace ostrel::win32 {

// One per main window: made by the set-up, owned by the window procedure from then on and
// freed on WM_NCDESTROY.
struct FrameState {
    std::shared_ptr<FrameHost> host;  // reaches MainWindow only on the UI thread while it lives
    LONG client_width = 0;            // the client size for which the glass was last applied
    LONG client_height = 0;
    bool tracking_leave = false;
    bool maximize_pending = true;
    bool translucent = false;
};

inline constexpr UINT_PTR FRAME_SUBCLASS_ID = 1;

// The set-up's steps on the Win32 handle, before the window is shown.
void install_window_frame(const std::shared_ptr<FrameHost>& host, void* hwnd, bool translucent);

// The blur-behind glass over the whole window (nothing when not translucent); failures are ignored.
void apply_window_glass(HWND hwnd, bool translucent);
// Applies the glass again and repaints, only when the client size changed.
void refresh_window_glass(HWND hwnd, FrameState& state);

LRESULT CALLBACK frame_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                   DWORD_PTR state);

// The hit test of WM_NCHITTEST at the window's dpi, and at a given one.
HitCode caption_hit_test(HWND hwnd, LPARAM lparam, FrameState& state);
HitCode caption_hit_test_at_dpi(HWND hwnd, LPARAM lparam, FrameState& state, UINT dpi);

// Posts the message with lParam 0; the Windows error when posting failed, else 0.
DWORD post_window_message(HWND hwnd, UINT message, WPARAM wparam);

}  // namespace ostrel::win32
