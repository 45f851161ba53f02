.pragma library
// The computed values of the sign-in screen, the tunnel screen and the tunnel circuit panel,
// as pure functions so that tests can call them with tables. A function that picks a colour
// takes the palette (Theme) as its last argument.

var SIGN_IN_COLUMN_WIDTH = 340
var TUNNEL_PANEL_WIDTH = 420
var WIDE_LAYOUT_MIN_WIDTH = 880
var EMBEDDED_PATH = "Embedded \u00b7 user-space path"
var EMPTY_VALUE = "\u2014"

// ---- Sign-in screen ----
function sign_in_button_label(busy) { return busy ? "SIGNING IN\u2026" : "SIGN IN" }
function sign_in_enabled(busy) { return !busy }

// ---- Push button: the state that picks its look, disabled first ----
function push_button_state(enabled, pressed, hovered) {
    if (!enabled) return "disabled"
    if (pressed) return "pressed"
    if (hovered) return "hovered"
    return "idle"
}

function push_button_fill(filled, state, palette) {
    if (state === "disabled") return palette.push_button_disabled
    if (state === "pressed") return palette.push_button_pressed
    if (state === "hovered" || filled) return palette.white
    return palette.push_button_outlined_idle
}

// The outlined variant draws its 1 px white border exactly while enabled; the filled never.
function push_button_border_width(filled, state) {
    return !filled && state !== "disabled" ? 1 : 0
}

function push_button_label_colour(filled, state, palette) {
    if (state === "disabled") return palette.text_caption
    if (filled || state !== "idle") return palette.black
    return palette.text_primary
}

// ---- Text button (CHANGE): pressed before hovered ----
function text_button_fill(pressed, hovered, palette) {
    if (pressed) return palette.overlay_pressed
    if (hovered) return palette.overlay_hovered
    return palette.transparent
}

function text_button_label_colour(pressed, hovered, palette) {
    return pressed || hovered ? palette.white : palette.text_caption
}

// ---- Tunnel screen ----
// Only the text of length zero counts as empty: a title of blanks is shown as it is.
function tunnel_headline_text(current_exit_title) {
    return current_exit_title !== "" ? current_exit_title : "UNKNOWN EXIT"
}

function tunnel_facts_width(window_width) {
    return window_width >= WIDE_LAYOUT_MIN_WIDTH ? TUNNEL_PANEL_WIDTH : window_width
}

function close_tunnel_button_label(busy) { return busy ? "CLOSING\u2026" : "CLOSE TUNNEL" }
function close_tunnel_enabled(busy) { return !busy }

// ---- Fact row and circuit hop values ----
function fact_row_value_text(value) { return value !== "" ? value : EMPTY_VALUE }
function circuit_hop_value_text(value) { return fact_row_value_text(value) }

function fact_row_value_colour(value, value_colour, palette) {
    return value === "" ? palette.text_caption : value_colour
}

function fact_row_value_weight(strong) { return strong ? 700 : 400 }

// ---- Activation notice row: the wrapped notice with 13 px above and below, never lower
// than the glyph ----
function activation_notice_row_height(text_height, glyph_height) {
    return Math.max(glyph_height, text_height + 26)
}

// The notice's top in its cell: centred between the paddings when the row is taller.
function activation_notice_text_y(cell_height, text_height) {
    return 13 + Math.max(0, (cell_height - 26 - text_height) / 2)
}

// ---- Tunnel circuit panel ----
var CIRCUIT_LABEL_MIN_WIDTH = 52

// One label column for every hop, so the values line up: 52 px, or the widest label where
// that is wider (a label is never elided, and must not run into its value).
function circuit_label_column_width(label_widths) {
    return Math.ceil(Math.max(CIRCUIT_LABEL_MIN_WIDTH, ...label_widths))
}

function circuit_entry_dot_colour(tunnel_state, palette) {
    return tunnel_state === "up" ? palette.up : palette.text_caption
}

// The activation notice is looked at first.
function circuit_exit_dot_colour(activation_notice, tunnel_state, palette) {
    if (activation_notice !== "") return palette.pending
    return circuit_entry_dot_colour(tunnel_state, palette)
}

function circuit_mode_colour(tunnel_path, palette) {
    return tunnel_path === EMBEDDED_PATH ? palette.pending : palette.text_secondary
}
