// Scrolling of the exit list: whole-row wheel steps and the scroll strip's thumb and drag.
// Offsets are distances from the top of the content (0 at the top, growing downwards).
.pragma library
.import "Metrics.js" as Metrics

const ROW_HEIGHT = Metrics.ROW_HEIGHT
const THUMB_MIN_HEIGHT = 22

// Wheel over a row or the strip: the step a vertical delta asks for. 1 scrolls one row
// towards the end (a delta below 0), -1 one row towards the top (above 0); 0 means the event
// is not taken (no vertical movement, or not a number), so it travels on.
function wheel_step(dy) {
    if (dy < 0) return 1
    if (dy > 0) return -1
    return 0
}

// The offset after one wheel step, from the list's offset, content height and visible height:
// the next multiple of the row height in the step's direction, kept within the scroll range.
// The offset is read in single precision and stored back in single precision.
function offset_after_step(step, offset, content_height, visible_height) {
    const o = Math.fround(offset)
    if (step > 0) {
        const limit = Math.max(content_height - visible_height, 0)
        return Math.fround(Math.min((Math.floor(o / ROW_HEIGHT) + 1) * ROW_HEIGHT, limit))
    }
    if (step < 0) return Math.fround(Math.max((Math.ceil(o / ROW_HEIGHT) - 1) * ROW_HEIGHT, 0))
    return o
}

function scroll_max(content_height, visible_height) {
    return Math.max(content_height - visible_height, 0)
}

// The thumb's share of the strip is the visible share of the content, never below 22 px.
function thumb_height(max, content_height, visible_height, strip_height) {
    if (!(max > 0)) return 0
    return Math.max(visible_height / content_height * strip_height, THUMB_MIN_HEIGHT)
}

function thumb_travel(strip_height, thumb) {
    return Math.max(strip_height - thumb, 0)
}

function thumb_y(offset, max, travel) {
    if (!(travel > 0)) return 0
    return offset / max * travel
}

// A drag whose anchor was taken at another scroll range (the content grew or shrank during
// the drag) starts again from the pointer's current place.
function drag_needs_reanchor(anchor_max, max) {
    return !(Math.abs(anchor_max - max) < 1e-6)
}

// The unsnapped offset that a drag asks for: the pointer's travel scaled from the thumb's
// range to the content's, clamped to the scroll range; not a number gives the end.
function drag_target(max, travel, pointer_y, anchor_y, anchor_offset) {
    const raw = max / travel * (pointer_y - anchor_y) + anchor_offset
    if (Number.isNaN(raw)) return max
    return Math.max(Math.min(raw, max), 0)
}

// A drag moves by whole rows; past the last whole row it reaches the very end, which need
// not be a row boundary.
function snap_drag_target(target, max) {
    if (target > Math.floor(max / ROW_HEIGHT) * ROW_HEIGHT) return max
    return round_half_away(target / ROW_HEIGHT) * ROW_HEIGHT
}

function round_half_away(x) {
    const a = Math.abs(x)
    const f = Math.floor(a)
    const r = a - f >= 0.5 ? f + 1 : f
    return x < 0 ? -r : r
}

// The wheel handler of a row or of the strip: takes the event when it has vertical movement
// and scrolls by one row in its direction; otherwise leaves it for the items below.
function take_wheel(wheel, scroll_by_row) {
    const step = wheel_step(wheel.angleDelta.y)
    wheel.accepted = step !== 0
    if (step !== 0) scroll_by_row(step)
}
