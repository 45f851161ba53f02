// Which look an element of the exit picker takes: the first state that holds, in the order
// selected (or current), pressed, hovered, otherwise.
.pragma library
.import "Formulas.js" as Formulas

// Exit row background and texts: the current exit's row ignores hover and press.
function exit_row_state(is_current, pressed, hovered) {
    if (is_current) return "current"
    if (pressed) return "pressed"
    if (hovered) return "hovered"
    return "plain"
}

// The kind icon of an exit row: black on the current row, amber while its choice is in flight.
function exit_row_icon_state(is_current, is_pending) {
    if (is_current) return "current"
    if (is_pending) return "pending"
    return "plain"
}

// The badge is black only for the current exit in service with no choice in flight.
function exit_badge_is_black(is_current, is_pending, in_service) {
    return is_current && in_service && !is_pending
}

function group_header_state(pressed, hovered) {
    if (pressed) return "pressed"
    if (hovered) return "hovered"
    return "plain"
}

function chip_state(selected, pressed, hovered) {
    if (selected) return "selected"
    if (pressed) return "pressed"
    if (hovered) return "hovered"
    return "plain"
}

// The exit list column: 420 px beside the map in a wide window, else the whole width; the
// same test as the window's wide layout, so the narrow column and the missing map go together.
function exit_panel_width(window_width) {
    return Formulas.wide_layout(window_width) ? 420 : window_width
}
