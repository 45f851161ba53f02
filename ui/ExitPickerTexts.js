// The texts of the exit picker that are built from counts and rows.
.pragma library

// The counter line: "12 exits · 5 countries", or "3 / 12 exits · 5 countries" while a filter
// hides some; the words stay plural for one.
function exit_count_text(shown, total, countries) {
    const exits = shown === total ? `${total} exits` : `${shown} / ${total} exits`
    return `${exits} \u00b7 ${countries} countries`
}

// The size of a country group: "1 node", else "N nodes".
function node_count_text(count) {
    return count === 1 ? "1 node" : `${count} nodes`
}

function group_header_accessible_name(title, count) {
    return `${title}, ${node_count_text(count)}`
}

// A group without a flag shows its key upper-cased (Unicode case mapping).
function flag_code_text(key) {
    return key.toUpperCase()
}

function exit_row_accessible_name(title, subtitle) {
    return `${title} ${subtitle}`
}

// The status badge of an exit row: the exit being chosen is activating; the current exit is
// in service or still activating; any other row has none.
function exit_badge_text(is_current, is_pending, in_service) {
    if (is_pending) return "ACTIVATING"
    if (is_current) return in_service ? "IN SERVICE" : "ACTIVATING"
    return ""
}

function empty_state_title(total) {
    return total === 0 ? "No exits available" : "Nothing matches that filter"
}

function empty_state_message(total) {
    return total === 0 ? "The service has not announced any exit nodes yet."
                       : `Clear the filter to see all ${total} exits.`
}
