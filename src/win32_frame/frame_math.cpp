/*
 * Turns window geometry, styles, messages and text into plain values, using just its arguments and
 * constants. Lengths go through physical_length, so every hit-test measure is cut to whole pixels
 * in the same way. The hit test asks resize_band first, then checks the title strip, then the
 * buttons, then the areas that the window reports. The tooltip path repairs the text to valid
 * UTF-8 before utf16_of_valid walks it, because that walk relies on valid sequences.
 */
#include "win32_frame/frame_math.h"

#include <cmath>
#include <limits>
#include <string>

#include "common/utf8.h"

namespace ostrel {
namespace {

// Clears the bits 0x00CF0000 and keeps the other bits of the style.
constexpr std::uint32_t STYLE_CLEAR_MASK = 0xFF30FFFF;
constexpr std::uint32_t STYLE_RESIZABLE_BITS = 0x000F0000;

constexpr std::uint32_t MOUSE_LEFT_UP = 0x0202;
constexpr std::uint32_t MOUSE_RIGHT_UP = 0x0205;
constexpr std::uint32_t CONTEXT_MENU = 0x007B;

HitCode resize_band(const CaptionProbe& p) {
    // 64-bit sums: a window near the end of the coordinate range must not wrap.
    const std::int64_t x = p.x, y = p.y;
    // Near edges are exclusive after the band, far edges inclusive from its start: with a band of
    // 8 and a window from 100 to 900, x 107 is left, 108 is not, and 892 is right.
    const bool left = x < std::int64_t{p.window_left} + p.border_x;
    const bool right = x >= std::int64_t{p.window_right} - p.border_x;
    const bool top = y < std::int64_t{p.window_top} + p.border_y;
    const bool bottom = y >= std::int64_t{p.window_bottom} - p.border_y;
    // Corners come before plain edges, since a corner point satisfies both tests. In a window
    // narrower than its two bands, left wins over right.
    if (top && left) return HitCode::TopLeft;
    if (top && right) return HitCode::TopRight;
    if (bottom && left) return HitCode::BottomLeft;
    if (bottom && right) return HitCode::BottomRight;
    if (top) return HitCode::Top;
    if (bottom) return HitCode::Bottom;
    if (left) return HitCode::Left;
    if (right) return HitCode::Right;
    return HitCode::Client;
}

// Code points of text that is already valid UTF-8, as UTF-16 units.
std::u16string utf16_of_valid(std::string_view s) {
    std::u16string out;
    for (std::size_t i = 0; i < s.size();) {
        const Utf8Sequence sequence = utf8_sequence_at(s, i);
        char32_t cp = sequence.code_point;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            // Surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give 0xD83D
            // and whose low ten bits 0x200 give 0xDE00.
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += sequence.length;
    }
    return out;
}

}  // namespace

float dpi_scale(std::uint32_t dpi) { return static_cast<float>(dpi) / 96.0f; }

std::int32_t physical_length(float logical, float scale) {
    const float v = logical * scale;
    if (std::isnan(v)) return 0;
    // 2^31 is exact as a float; anything at or past either end saturates.
    constexpr float limit = 2147483648.0f;
    // The range checks must come before the cast, as converting an out-of-range float to an
    // integer is undefined.
    if (v >= limit) return std::numeric_limits<std::int32_t>::max();
    if (v <= -limit) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);  // truncates toward zero
}

// Example: 0x14CF0000 masks to 0x14000000 and becomes 0x140F0000. Applying it again changes
// nothing.
std::uint32_t caption_less_style(std::uint32_t style) { return (style & STYLE_CLEAR_MASK) | STYLE_RESIZABLE_BITS; }

HitCode caption_hit_code(const CaptionProbe& p) {
    // A zoomed window has no resize bands, so its outermost pixels can still reach the buttons.
    if (!p.zoomed) {
        if (const HitCode band = resize_band(p); band != HitCode::Client) return band;
    }
    const std::int64_t x = p.x, y = p.y;
    if (y < p.client_top) return HitCode::Client;
    if (y >= std::int64_t{p.client_top} + physical_length(TITLE_BAR_HEIGHT, p.scale)) return HitCode::Client;

    const std::int64_t w = physical_length(CAPTION_BUTTON_WIDTH, p.scale);
    const std::int64_t d = std::int64_t{p.client_left} + p.client_width - x;  // distance from the right edge
    // With client left 0, width 800 and w 46, x 799 gives d 1 and hits Close, while x 754 gives d
    // 46 and hits MaxButton. Past the right edge d is negative and no button matches.
    if (0 <= d && d < w) return HitCode::Close;
    if (w <= d && d < 2 * w) return HitCode::MaxButton;
    if (2 * w <= d && d < 3 * w) return HitCode::MinButton;

    // The buttons are already decided here, so they work without outputs.
    if (!p.outputs) return HitCode::Caption;
    const std::int64_t xo = x - p.client_left;
    const std::int64_t a = physical_length(p.outputs->status_pill_left, p.scale);
    const std::int64_t b = physical_length(p.outputs->status_pill_right, p.scale);
    // Client here lets the content get the click instead of a window drag. An empty or reversed
    // pill range is skipped.
    if (b > a && a <= xo && xo < b) return HitCode::Client;
    const std::int64_t k = physical_length(p.outputs->account_button_width, p.scale);
    if (k > 0 && 3 * w <= d && d < 3 * w + k) return HitCode::Client;
    return HitCode::Caption;
}

CaptionButton hovered_caption_button_for(std::int64_t hit_code) {
    switch (hit_code) {
        case static_cast<int>(HitCode::MinButton): return CaptionButton::Minimize;
        case static_cast<int>(HitCode::MaxButton): return CaptionButton::Maximize;
        case static_cast<int>(HitCode::Close): return CaptionButton::Close;
        default: return CaptionButton::None;
    }
}

TrayMouseAction tray_mouse_action(std::uint32_t mouse_message) {
    switch (mouse_message) {
        case MOUSE_LEFT_UP: return TrayMouseAction::ShowWindow;
        case MOUSE_RIGHT_UP:
        case CONTEXT_MENU: return TrayMouseAction::ShowMenu;
        default: return TrayMouseAction::None;
    }
}

std::array<char16_t, TRAY_TIP_MAX_UNITS + 1> encode_tray_tip(std::string_view text) {
    const std::u16string units = utf16_of_valid(to_valid_utf8(text));
    std::array<char16_t, TRAY_TIP_MAX_UNITS + 1> tip{};
    // At most TRAY_TIP_MAX_UNITS units are copied into the zero-filled array, so its last element
    // stays zero as the terminator.
    const std::size_t n = units.size() < TRAY_TIP_MAX_UNITS ? units.size() : TRAY_TIP_MAX_UNITS;
    for (std::size_t i = 0; i < n; ++i) tip[i] = units[i];
    return tip;
}

}  // namespace ostrel
