#pragma once
// What the pointer does on each part of the frame that caption_hit_code finds: a press on the
// caption moves the window, on a resize band resizes it from that band's edges, on a caption
// button is taken by the frame; a release on a caption button acts; a double-click on the
// caption maximises or restores. The Win32 frame and the Linux stand-in act by these rules;
// only the way each action is carried out differs. No OS and no toolkit here.

#include "win32_frame/frame_constants.h"
#include "win32_frame/frame_math.h"

namespace ostrel {

// What a press of the left button at a hit-test code starts.
enum class PressRole { Client, Move, Resize, Button };
PressRole press_role(HitCode hit);

// The window states the caption changes to.
enum class FrameAction { None, Minimize, Maximize, Restore, Close };

// A release of the left button over a caption button: minimise; maximise, or restore when the
// window is maximised; close. Anywhere else, nothing.
FrameAction caption_button_release(HitCode hit, bool maximized);

// A double-click on the caption maximises the window, or restores it when it is maximised.
FrameAction caption_double_click(HitCode hit, bool maximized);

// The edges of the window that a resize band moves.
struct ResizeEdges {
    bool left = false, top = false, right = false, bottom = false;
    bool operator==(const ResizeEdges&) const = default;
};
ResizeEdges resize_edges(HitCode hit);

// The pointer shape over a resize band: along one axis, or along one of the two diagonals
// (top left to bottom right, top right to bottom left).
enum class ResizeCursor { None, Horizontal, Vertical, FallingDiagonal, RisingDiagonal };
ResizeCursor resize_cursor(HitCode hit);

// A window whose client area is all of it, seen in its own logical px (the toolkit has applied
// the device pixel ratio): bands of RESIZE_BAND_WIDTH, scale 1.
CaptionProbe logical_window_probe(std::int32_t width, std::int32_t height, std::int32_t x, std::int32_t y,
                                  bool maximized, const std::optional<CaptionOutputs>& outputs);

}  // namespace ostrel
