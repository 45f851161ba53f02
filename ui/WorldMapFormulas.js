.pragma library
.import "Metrics.js" as Metrics
// Where the world map draws what it draws: world coordinates (fractions of the whole map)
// projected through the view onto the canvas, in logical px from the canvas's top left
// corner, unclamped; and the fixed geometry of its marks and bars.

var CAPTION_BAR_HEIGHT = Metrics.ROW_HEIGHT
var ZOOM_BAR_WIDTH = Metrics.ROW_HEIGHT
var ZOOM_BAR_MARGIN = 10
// Three 44 px buttons with a 1 px line between each: the bar holds all of them.
var ZOOM_BAR_HEIGHT = 3 * Metrics.ROW_HEIGHT + 2

var CURRENT_EXIT_RING_SIZE = 32
var ROUTE_DOT_SIZE = 3
var ENTRY_MARKER_SIZE = 12
// How far a node marker's drawing reaches from its place: half its widest part, the ring.
var NODE_MARK_REACH = CURRENT_EXIT_RING_SIZE / 2

function canvas_x(world_x, view_x, view_width, canvas_width) {
    return canvas_width * (world_x - view_x) / view_width
}

function canvas_y(world_y, view_y, view_height, canvas_height) {
    return canvas_height * (world_y - view_y) / view_height
}

// The marks lie on a plane that moves with the view: the plane's origin (world 0) sits at
// canvas_x(0, ...) and a world point at px_per_world times its coordinate from it, so that
// panning moves the plane alone, and its sum is canvas_x of the point.
function px_per_world(view_length, canvas_length) {
    return canvas_length / view_length
}

function plane_origin(view_start, px_per_world) {
    return -view_start * px_per_world
}

// Where node markers are shown, in canvas px: wherever their drawing reaches the canvas.
function marks_shown_area(canvas_width, canvas_height) {
    return Qt.rect(-NODE_MARK_REACH, -NODE_MARK_REACH, canvas_width + 2 * NODE_MARK_REACH,
                   canvas_height + 2 * NODE_MARK_REACH)
}

// A world length along one axis of the view, in canvas px.
function canvas_length(world_length, view_length, canvas_length) {
    return canvas_length * world_length / view_length
}

// The canvas is what the caption bar leaves of the widget.
function canvas_height_of(widget_height) {
    return Math.max(widget_height - CAPTION_BAR_HEIGHT, 0)
}

function zoom_bar_x(canvas_width) {
    return canvas_width - ZOOM_BAR_WIDTH - ZOOM_BAR_MARGIN
}

// A mark of the given size centred on its projected point: its top left corner.
function centred(position, size) {
    return position - size / 2
}
