/*
 * Maps hit-test codes to what a press, a release or a double-click does, with no state of its own.
 * resize_edges() is the one table of resize bands: press_role() and resize_cursor() both derive
 * their answers from it, so a band added there reaches both.
 */
#include "win32_frame/caption_actions.h"

namespace ostrel {

PressRole press_role(HitCode hit) {
    switch (hit) {
        case HitCode::Caption: return PressRole::Move;
        case HitCode::MinButton:
        case HitCode::MaxButton:
        case HitCode::Close: return PressRole::Button;
        // A code that moves no edge counts as client area, so an unlisted code goes to the scene
        // and not to the frame.
        default: return resize_edges(hit) == ResizeEdges{} ? PressRole::Client : PressRole::Resize;
    }
}

FrameAction caption_button_release(HitCode hit, bool maximized) {
    switch (hit) {
        case HitCode::MinButton: return FrameAction::Minimize;
        case HitCode::MaxButton: return maximized ? FrameAction::Restore : FrameAction::Maximize;
        case HitCode::Close: return FrameAction::Close;
        default: return FrameAction::None;
    }
}

FrameAction caption_double_click(HitCode hit, bool maximized) {
    if (hit != HitCode::Caption) return FrameAction::None;
    return maximized ? FrameAction::Restore : FrameAction::Maximize;
}

ResizeEdges resize_edges(HitCode hit) {
    switch (hit) {
        case HitCode::Left: return {.left = true};
        case HitCode::Right: return {.right = true};
        case HitCode::Top: return {.top = true};
        case HitCode::Bottom: return {.bottom = true};
        case HitCode::TopLeft: return {.left = true, .top = true};
        // Designated initialisers must follow the order in which ResizeEdges declares its fields:
        // left, top, right, bottom.
        case HitCode::TopRight: return {.top = true, .right = true};
        case HitCode::BottomLeft: return {.left = true, .bottom = true};
        case HitCode::BottomRight: return {.right = true, .bottom = true};
        default: return {};
    }
}

ResizeCursor resize_cursor(HitCode hit) {
    const ResizeEdges e = resize_edges(hit);
    const bool horizontal = e.left || e.right, vertical = e.top || e.bottom;
    // Top left has left and top both true, bottom right has both false: equal means falling. Top
    // right has left false and top true, so it rises.
    if (horizontal && vertical) return e.left == e.top ? ResizeCursor::FallingDiagonal : ResizeCursor::RisingDiagonal;
    if (horizontal) return ResizeCursor::Horizontal;
    if (vertical) return ResizeCursor::Vertical;
    return ResizeCursor::None;
}

CaptionProbe logical_window_probe(std::int32_t width, std::int32_t height, std::int32_t x, std::int32_t y,
                                  bool maximized, const std::optional<CaptionOutputs>& outputs) {
    CaptionProbe p;
    p.window_right = width;
    p.window_bottom = height;
    p.x = x;
    p.y = y;
    p.zoomed = maximized;
    // The position must be in the same logical px as the size, since the scale stays 1 and the
    // band is 8 on both axes.
    p.border_x = RESIZE_BAND_WIDTH;
    p.border_y = RESIZE_BAND_WIDTH;
    p.client_width = width;
    p.scale = 1.0f;
    p.outputs = outputs;
    return p;
}

}  // namespace ostrel
