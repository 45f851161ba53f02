/*
 * Handles the subclassed window's messages: it removes the system frame, answers hit tests and
 * drives the caption buttons, tray and shutdown. A hit code from WM_NCHITTEST comes back as wparam
 * of the non-client mouse messages, where it selects hover and button actions. The FrameState
 * passed as subclass data holds the host, the leave-tracking flag and the pending maximise; it
 * lives until WM_NCDESTROY. Messages not fully handled here go on to DefSubclassProc, and its
 * place before or after the frame's own step matters in several cases.
 */
#include <windows.h>
// windows.h first
#include <commctrl.h>

#include "platform/windows/instance_window.h"
#include "win32_frame/caption_actions.h"
#include "win32_frame/frame_math.h"
#include "win32_frame/frame_quit.h"
#include "win32_frame/tray_icon.h"
#include "win32_frame/win32_frame.h"

namespace ostrel::win32 {
namespace {

constexpr UINT NC_PAINT_UNDOCUMENTED_A = 0x00AE;
constexpr UINT NC_PAINT_UNDOCUMENTED_B = 0x00AF;
constexpr LRESULT NCCALCSIZE_REDRAW = WVR_REDRAW;  // 0x0300
constexpr DWORD LEAVE_TRACKING = TME_LEAVE | TME_NONCLIENT;  // 0x12

bool is_caption_button(WPARAM hit) {
    return hovered_caption_button_for(static_cast<std::int64_t>(hit)) != CaptionButton::None;
}

std::optional<MONITORINFO> monitor_info(HMONITOR monitor) {
    MONITORINFO info{};
    // The size must be filled in before the call, or GetMonitorInfoW fails.
    info.cbSize = sizeof(info);
    if (monitor == nullptr || !GetMonitorInfoW(monitor, &info)) return std::nullopt;
    return info;
}

// A maximised window's size and place: exactly its monitor's work area.
void limit_maximized_to_work_area(HWND hwnd, MINMAXINFO& limits) {
    const auto info = monitor_info(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST));
    if (!info) return;
    limits.ptMaxSize = {info->rcWork.right - info->rcWork.left, info->rcWork.bottom - info->rcWork.top};
    // The position is relative to the monitor, not the desktop: a monitor starting at 1920 with a
    // work area starting at 1980 gives 60.
    limits.ptMaxPosition = {info->rcWork.left - info->rcMonitor.left, info->rcWork.top - info->rcMonitor.top};
}

// The whole window is client area; a zoomed one is cut to the work area of its monitor.
LRESULT calculate_client_area(HWND hwnd, NCCALCSIZE_PARAMS& params) {
    if (IsZoomed(hwnd)) {
        // The monitor is found from the proposed rectangle, since the window may not have moved
        // there yet.
        if (const auto info = monitor_info(MonitorFromRect(&params.rgrc[0], MONITOR_DEFAULTTONEAREST))) {
            // On return the first rectangle is the client area; leaving it unchanged makes the
            // whole window client area.
            params.rgrc[0] = info->rcWork;
        }
    }
    return NCCALCSIZE_REDRAW;
}

void track_hover(HWND hwnd, WPARAM hit, FrameState& state) {
    const CaptionButton hovered = hovered_caption_button_for(static_cast<std::int64_t>(hit));
    // Also written for None, so moving from a button to the plain caption clears the highlight.
    if (state.host->window_alive()) state.host->set_hovered_caption_button(static_cast<int>(hovered));
    // One leave request lasts until WM_NCMOUSELEAVE, so further moves need not ask again.
    if (hovered == CaptionButton::None || state.tracking_leave) return;
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof(track);
    track.dwFlags = LEAVE_TRACKING;
    track.hwndTrack = hwnd;
    track.dwHoverTime = 0;
    TrackMouseEvent(&track);
    state.tracking_leave = true;  // also when the call failed: it is not retried
}

void maximize_once(HWND hwnd, FrameState& state) {
    const bool pending = state.maximize_pending;
    // Cleared before the visibility test, so the request is used up even when the window is
    // hidden, and nested size changes cannot repeat it.
    state.maximize_pending = false;
    // Posted rather than done here, so the maximise starts after the current position change has
    // finished.
    if (pending && IsWindowVisible(hwnd)) post_window_message(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE);
}

LRESULT button_up(HWND hwnd, WPARAM hit, UINT message, LPARAM lparam) {
    switch (caption_button_release(static_cast<HitCode>(hit), IsZoomed(hwnd) != FALSE)) {
        case FrameAction::Minimize: ShowWindow(hwnd, SW_MINIMIZE); return 0;
        case FrameAction::Maximize: ShowWindow(hwnd, SW_SHOWMAXIMIZED); return 0;
        case FrameAction::Restore: ShowWindow(hwnd, SW_RESTORE); return 0;
        // Goes through WM_CLOSE, so the button hides the window just as other close requests do.
        case FrameAction::Close: post_window_message(hwnd, WM_CLOSE, 0); return 0;
        case FrameAction::None: break;
    }
    return DefSubclassProc(hwnd, message, hit, lparam);
}

void tray_message(HWND hwnd, LPARAM lparam) {
    switch (tray_mouse_action(static_cast<std::uint32_t>(lparam))) {
        case TrayMouseAction::ShowMenu: show_tray_menu(hwnd); break;
        case TrayMouseAction::ShowWindow: show_main_window(hwnd); break;
        case TrayMouseAction::None: break;
    }
}

// The rows after the named messages: the taskbar's re-creation, the end of the window, the menu.
LRESULT other_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, FrameState* state) {
    const UINT taskbar_created = register_taskbar_created();
    // The message number is known only at run time, so it cannot be a case label. Zero means that
    // registration failed.
    if (taskbar_created != 0 && message == taskbar_created) {
        add_tray_icon(hwnd);  // one attempt; Explorer was restarted
        return DefSubclassProc(hwnd, message, wparam, lparam);
    }
    const auto remove_tray = [hwnd] { remove_tray_icon(hwnd); };
    switch (message) {
        case WM_NCDESTROY: {
            // The icon and the instance mark are tied to this handle, so they go while it still
            // exists.
            remove_tray_icon(hwnd);
            win::unmark_instance_window(hwnd);
            const LRESULT result = DefSubclassProc(hwnd, message, wparam, lparam);
            // The default handling needs the subclass chain, so the procedure is removed after it.
            // The state is freed last, and nothing may read it afterwards.
            RemoveWindowSubclass(hwnd, frame_window_proc, FRAME_SUBCLASS_ID);
            delete state;
            return result;
        }
        case WM_COMMAND:
            if (LOWORD(wparam) == TRAY_MENU_OPEN) show_main_window(hwnd);
            if (LOWORD(wparam) == TRAY_MENU_CLOSE) quit_from_frame(*state->host, remove_tray);
            return 0;
        default: return DefSubclassProc(hwnd, message, wparam, lparam);
    }
}

}  // namespace

DWORD post_window_message(HWND hwnd, UINT message, WPARAM wparam) {
    // Gives 0 on success, otherwise the system's error code.
    return PostMessageW(hwnd, message, wparam, 0) ? 0 : GetLastError();
}

HitCode caption_hit_test(HWND hwnd, LPARAM lparam, FrameState& state) {
    return caption_hit_test_at_dpi(hwnd, lparam, state, GetDpiForWindow(hwnd));
}

// The dpi is a parameter, so border widths and button widths are worked out from the same value.
HitCode caption_hit_test_at_dpi(HWND hwnd, LPARAM lparam, FrameState& state, UINT dpi) {
    CaptionProbe probe;
    RECT window{};
    // A failed query leaves an empty rectangle at the origin rather than partly filled values.
    if (!GetWindowRect(hwnd, &window)) window = {};
    probe.window_left = window.left;
    probe.window_top = window.top;
    probe.window_right = window.right;
    probe.window_bottom = window.bottom;
    // The words are signed: on a monitor left of the primary one, 0xFFF6 means -10, not 65526.
    probe.x = static_cast<short>(LOWORD(lparam));
    probe.y = static_cast<short>(HIWORD(lparam));
    probe.zoomed = IsZoomed(hwnd) != FALSE;
    const int padded = GetSystemMetricsForDpi(SM_CXPADDEDBORDER, dpi);  // counts on both axes
    probe.border_x = GetSystemMetricsForDpi(SM_CXFRAME, dpi) + padded;
    probe.border_y = GetSystemMetricsForDpi(SM_CYFRAME, dpi) + padded;
    POINT origin{0, 0};
    // The client origin is converted to screen coordinates because the cursor and window edges are
    // in them too.
    ClientToScreen(hwnd, &origin);
    probe.client_left = origin.x;
    probe.client_top = origin.y;
    RECT client{};
    probe.client_width = GetClientRect(hwnd, &client) ? client.right - client.left : 0;
    probe.scale = dpi_scale(dpi);
    probe.outputs = state.host->caption_outputs();
    return caption_hit_code(probe);
}

LRESULT CALLBACK frame_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR data) {
    // This is the pointer given to SetWindowSubclass; it must stay valid for as long as the
    // subclass is installed.
    FrameState& state = *reinterpret_cast<FrameState*>(data);
    FrameHost& host = *state.host;
    const auto remove_tray = [hwnd] { remove_tray_icon(hwnd); };
    switch (message) {
        case WM_NULL: return DefSubclassProc(hwnd, message, wparam, lparam);
        case WM_SIZE:
            // The host property is skipped when the main window is gone, but the glass still
            // follows the native window.
            if (host.window_alive()) host.set_window_maximized(IsZoomed(hwnd) != FALSE);
            refresh_window_glass(hwnd, state);
            return DefSubclassProc(hwnd, message, wparam, lparam);
        case WM_CLOSE: ShowWindow(hwnd, SW_HIDE); return 0;  // closing hides to the tray
        // Agrees to the end of the session; the actual shutdown waits for WM_ENDSESSION.
        case WM_QUERYENDSESSION: return 1;
        case WM_ENDSESSION:
            // A zero wparam means that the session is not ending after all, so the program keeps
            // running.
            if (wparam != 0) end_session_from_frame(host, remove_tray);
            return 0;
        case WM_GETMINMAXINFO: {
            // Default handling goes first, so that its limits cannot overwrite the work-area
            // values set next.
            const LRESULT result = DefSubclassProc(hwnd, message, wparam, lparam);
            limit_maximized_to_work_area(hwnd, *reinterpret_cast<MINMAXINFO*>(lparam));
            return result;
        }
        case WM_WINDOWPOSCHANGING: {
            auto& pos = *reinterpret_cast<WINDOWPOS*>(lparam);
            // On a size change the old pixels are discarded instead of being copied into the new
            // layout.
            if ((pos.flags & SWP_NOSIZE) == 0) pos.flags |= SWP_NOCOPYBITS;
            return DefSubclassProc(hwnd, message, wparam, lparam);
        }
        case WM_WINDOWPOSCHANGED: {
            const LRESULT result = DefSubclassProc(hwnd, message, wparam, lparam);
            if ((reinterpret_cast<const WINDOWPOS*>(lparam)->flags & SWP_NOSIZE) == 0) {
                // If WM_SIZE already refreshed the glass during the default handling, the stored
                // size makes this call return early.
                refresh_window_glass(hwnd, state);
                maximize_once(hwnd, state);
            }
            return result;
        }
        case WM_STYLECHANGING:
            // GWL_STYLE is negative, so the unsigned wparam is cast back before comparing.
            // Extended style changes pass through.
            if (static_cast<int>(wparam) != GWL_STYLE) return DefSubclassProc(hwnd, message, wparam, lparam);
            {
                auto& styles = *reinterpret_cast<STYLESTRUCT*>(lparam);
                styles.styleNew = caption_less_style(styles.styleNew);
            }
            return 0;
        case WM_NCCALCSIZE:
            // With a zero wparam, lparam points to a single RECT, not to NCCALCSIZE_PARAMS.
            if (wparam == 0) return DefSubclassProc(hwnd, message, wparam, lparam);
            return calculate_client_area(hwnd, *reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam));
        case WM_NCHITTEST: return static_cast<LRESULT>(caption_hit_test(hwnd, lparam, state));
        case WM_NCACTIVATE: return DefSubclassProc(hwnd, message, wparam, -1);  // no non-client repaint
        case WM_NCMOUSEMOVE:
            track_hover(hwnd, wparam, state);
            return DefSubclassProc(hwnd, message, wparam, lparam);
        case WM_NCLBUTTONDOWN:
            // A press on a caption button is taken here; only its release acts.
            if (is_caption_button(wparam)) return 0;
            return DefSubclassProc(hwnd, message, wparam, lparam);
        // Releases that map to no caption action continue to the default handling from there.
        case WM_NCLBUTTONUP: return button_up(hwnd, wparam, message, lparam);
        case NC_PAINT_UNDOCUMENTED_A:
        case NC_PAINT_UNDOCUMENTED_B: return 0;
        case WM_NCMOUSELEAVE:
            // The leave request is spent now, so the next hover over a button must ask for a new
            // one.
            state.tracking_leave = false;
            if (host.window_alive()) host.set_hovered_caption_button(static_cast<int>(CaptionButton::None));
            return DefSubclassProc(hwnd, message, wparam, lparam);
        case WM_APP_TRAY: tray_message(hwnd, lparam); return 0;
        case WM_APP_QUIT: quit_from_frame(host, remove_tray); return 0;
        // The state's address is passed on because WM_NCDESTROY deletes it there, so neither state
        // nor host may be used after this call.
        default: return other_message(hwnd, message, wparam, lparam, &state);
    }
}

}  // namespace ostrel::win32
