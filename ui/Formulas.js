.pragma library
.import "Metrics.js" as Metrics
// The arithmetic and the small rules of the window chrome and the shared widgets, as pure
// functions so that tests can call them with tables.

// ---- Main window ----
var TITLE_BAR_HEIGHT = Metrics.ROW_HEIGHT
var WIDE_LAYOUT_MIN_WIDTH = 880
var STATUS_PILL_LEFT = 128
var CAPTION_BUTTON_WIDTH = 46
var CAPTION_ROW_WIDTH = 3 * CAPTION_BUTTON_WIDTH
var ACCOUNT_BUTTON_WIDTH = Metrics.ROW_HEIGHT

function wide_layout(window_width) {
    return window_width >= WIDE_LAYOUT_MIN_WIDTH
}

// The narrowest window that shows every screen whole (the sign-in column alone is 340 px).
var WINDOW_MIN_WIDTH = 528

// The window's smallest width: WINDOW_MIN_WIDTH, or the title bar's fixed cells (brand, pill,
// account button, caption buttons) where a long tunnel title makes them wider; whole pixels,
// as the window takes them, rounded up so that the cells always fit.
function window_min_width(pill_width, account_button_width) {
    return Math.max(WINDOW_MIN_WIDTH,
                    Math.ceil(STATUS_PILL_LEFT + pill_width + account_button_width + CAPTION_ROW_WIDTH))
}

// ---- Title bar ----
// The pill's row: 12 px padding at each end, an 18 px glyph cell and 8 px between the cells.
function status_pill_width(title_width) {
    return Math.max(title_width + 50, 0)
}

function status_pill_right(shown, pill_width) {
    return STATUS_PILL_LEFT + (shown ? Math.max(pill_width, 0) : 0)
}

function tunnel_lock_glyph(state) {
    return state === "up" ? "\ue72e" : "\ue785"
}

function maximize_glyph(maximized) {
    return maximized ? "\ue923" : "\ue922"
}

// Caption button n (1 minimise, 2 maximise or restore, 3 close) is hovered exactly when the
// frame's value is n.
function caption_button_hovered(hovered, n) {
    return Math.abs(Number(hovered) - n) < 1e-6
}

// ---- Account panel ----
var ACCOUNT_PANEL_WIDTH = 272

// The card's right edge lines up with the account button's, left of the caption buttons.
function account_panel_x(window_width) {
    return window_width - ACCOUNT_PANEL_WIDTH - CAPTION_ROW_WIDTH
}

function account_panel_device_line(device_name) {
    return device_name === "" ? "This device" : device_name
}

// ---- Notice banner ----
// Padding 14, glyph 16, two gaps of 10, dismiss button 44: the message column is W - 94.
var NOTICE_FIXED_WIDTH = 94

function notice_glyph(is_warning) {
    return is_warning ? "\ue7ba" : "\ue946"
}

// The largest of the dismiss button, the glyph and the wrapped message with its 13 px margins.
function notice_banner_height(message_height, glyph_height) {
    return Math.max(Metrics.ROW_HEIGHT, glyph_height, message_height + 26)
}

// ---- Activity indicator ----
// One tick: back to 0 once the sweep has passed the end, else 0.012 further, stored as a
// 32-bit float.
function indicator_next_phase(phase) {
    return phase >= 1 ? 0 : Math.fround(phase + 0.012)
}

function indicator_bar_x(track_width, phase) {
    return track_width * (1.35 * phase - 0.35)
}
