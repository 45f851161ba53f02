.pragma library
// The texts of the world map's caption bar and the accessible label of a node marker.

// The caption names the marker under the pointer, else the entry relay when it is on the map.
function caption_text(hovering, hovered_title, entry_on_map, entry_location) {
    if (hovering) return hovered_title
    if (entry_on_map) return "Entry · " + entry_location
    return "Hover a node"
}

function caption_dot_visible(hovering, entry_location) {
    return hovering || entry_location !== ""
}

// A marker is under the pointer while the map names an exit id: the empty text names none.
function hovering(hovered_exit_id) {
    return hovered_exit_id !== ""
}

function second_line_text(hovering, hovered_subtitle) {
    return hovering ? hovered_subtitle : ""
}

function off_map_text(off_map_count) {
    return off_map_count > 0 ? off_map_count + " off the map" : ""
}

// The zoom 1 / view_width to one decimal, halves rounded away from zero, in the shortest
// decimal form, then "×". In single precision like the view: one wheel step out, a width of
// 0.8 in single precision, is the zoom 1.25 and shows "1.3×".
function zoom_factor_text(view_width) {
    const zoom = Math.fround(1 / Math.fround(view_width))
    const tenths = Math.fround(10 * zoom)
    return String(Math.sign(tenths) * Math.round(Math.abs(tenths)) / 10) + "×"
}

function node_label(title, subtitle) {
    return title + " " + subtitle
}
