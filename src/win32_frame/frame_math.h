#pragma once
// The arithmetic of the frame, free of any OS call: lengths at a window's dpi, the caption hit
// test, the caption-less style, the hovered button, the tray's mouse messages and its tooltip.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "win32_frame/frame_constants.h"
#include "win32_frame/frame_host.h"

namespace ostrel {

// The factor from logical to physical px of a window at this dpi (dpi / 96).
float dpi_scale(std::uint32_t dpi);

// logical × scale as whole pixels: truncated toward zero, beyond the 32-bit range its nearest
// end, NaN 0.
std::int32_t physical_length(float logical, float scale);

// The style with the caption, system menu, thick frame and minimise/maximise boxes cleared, then
// all but the caption set again: no caption, yet resizable with the system's window behaviour.
std::uint32_t caption_less_style(std::uint32_t style);

// Everything the caption hit test reads, in screen pixels.
struct CaptionProbe {
    std::int32_t window_left = 0, window_top = 0, window_right = 0, window_bottom = 0;
    std::int32_t x = 0, y = 0;  // the cursor
    bool zoomed = false;
    std::int32_t border_x = 0, border_y = 0;  // resize band widths at the window's dpi
    std::int32_t client_left = 0, client_top = 0;  // the client area's origin
    std::int32_t client_width = 0;
    float scale = 1.0f;  // dpi / 96
    std::optional<CaptionOutputs> outputs;  // none when the main window is gone
};

// Resize bands (not when zoomed), then the caption strip: the three buttons from the right edge,
// the status pill and the account button as client area, the rest as caption.
HitCode caption_hit_code(const CaptionProbe& probe);

// The caption button that a non-client hit-test code stands for.
CaptionButton hovered_caption_button_for(std::int64_t hit_code);

// What a mouse message of the tray icon asks for.
enum class TrayMouseAction { None, ShowWindow, ShowMenu };
TrayMouseAction tray_mouse_action(std::uint32_t mouse_message);

// The tray tooltip record field: the text as UTF-16 (invalid UTF-8 as U+FFFD), its first
// TRAY_TIP_MAX_UNITS units (even between the halves of a surrogate pair), then zeros.
std::array<char16_t, TRAY_TIP_MAX_UNITS + 1> encode_tray_tip(std::string_view text);

}  // namespace ostrel
