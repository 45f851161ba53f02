#pragma once
// Fixed values of the window frame and the tray icon, shared by the Win32 code, its Qt glue,
// the Linux stand-in and the tests. No OS header: the message ids are plain numbers.

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace ostrel {

// The main window's title, the first tray tooltip and the start of every later one, and the
// title by which "--quit" finds a running copy.
inline constexpr const char* APP_TITLE = "OstrelVPN";

// Lengths of the drawn title bar, in logical px.
inline constexpr float TITLE_BAR_HEIGHT = 44.0f;
inline constexpr float CAPTION_BUTTON_WIDTH = 46.0f;

// Width of the resize bands along every edge where the window system gives no metric of its own:
// what Windows reports (frame plus padded border) at 96 dpi, in logical px.
inline constexpr std::int32_t RESIZE_BAND_WIDTH = 8;

// Private window messages (WM_APP + 1 and WM_APP + 2).
inline constexpr std::uint32_t WM_APP_TRAY = 0x8001;
inline constexpr std::uint32_t WM_APP_QUIT = 0x8002;

// The frame set-up waits for the native window in steps of this delay, at most
// FRAME_SETUP_RETRY_LIMIT times (2 s), then shows the window without the Win32 frame.
inline constexpr std::chrono::milliseconds FRAME_SETUP_RETRY_DELAY{8};
inline constexpr unsigned FRAME_SETUP_RETRY_LIMIT = 250;

// Tray icon.
inline constexpr unsigned TRAY_ICON_ID = 1;
inline constexpr unsigned TRAY_ADD_RETRIES = 10;
inline constexpr std::chrono::milliseconds TRAY_RETRY_DELAY{400};
inline constexpr std::size_t TRAY_TIP_MAX_UNITS = 127;
inline constexpr unsigned TRAY_MENU_OPEN = 1;
inline constexpr unsigned TRAY_MENU_CLOSE = 2;
inline constexpr const char* TRAY_MENU_OPEN_TEXT = "Open OstrelVPN";
inline constexpr const char* TRAY_MENU_CLOSE_TEXT = "Close";

// Caption buttons as hovered_caption_button names them.
enum class CaptionButton : int { None = 0, Minimize = 1, Maximize = 2, Close = 3 };

// Window hit-test codes (the values of the Win32 HT* constants).
enum class HitCode : int {
    Client = 1,
    Caption = 2,
    MinButton = 8,
    MaxButton = 9,
    Left = 10,
    Right = 11,
    Top = 12,
    TopLeft = 13,
    TopRight = 14,
    Bottom = 15,
    BottomLeft = 16,
    BottomRight = 17,
    Close = 20,
};

}  // namespace ostrel
