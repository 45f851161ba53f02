.pragma library
// The conditions under which each conditional part of the UI exists, one function per
// condition, named as the condition. A Loader binds `active` to one of them.

var SIGN_IN = 0
var EXIT_PICKER = 1
var TUNNEL = 2

// ---- Main window ----
function sign_in_screen_shown(current_screen) { return current_screen === SIGN_IN }
function exit_picker_shown(current_screen) { return current_screen === EXIT_PICKER }
function tunnel_screen_shown(current_screen) { return current_screen === TUNNEL }
// A text counts as empty only when it has no character at all.
function notice_banner_shown(notice_text) { return notice_text !== "" }
function circuit_scrim_shown(circuit_panel_open, current_screen) {
    return circuit_panel_open && current_screen !== SIGN_IN
}
function circuit_panel_shown(circuit_panel_open, current_screen) {
    return circuit_panel_open && current_screen !== SIGN_IN
}
function account_scrim_shown(account_panel_open) { return account_panel_open }
function account_panel_shown(account_panel_open) { return account_panel_open }
function account_button_shown(show_account_button) { return show_account_button }
// What the title bar's show_account_button and show_status_pill are bound to.
function signed_in_screen(current_screen) { return current_screen !== SIGN_IN }

// ---- Screens ----
function sign_in_indicator_shown(busy) { return busy }
function exit_picker_divider_shown(wide_layout) { return wide_layout }
function exit_picker_map_shown(wide_layout) { return wide_layout }
function exit_picker_indicator_shown(busy) { return busy }
function back_to_tunnel_button_shown(can_return_to_tunnel) { return can_return_to_tunnel }
function clear_filter_button_shown(filter_text) { return filter_text !== "" }
// No list counts as no row.
function exit_list_empty_state_shown(row_count) { return !(row_count > 0) }
function tunnel_screen_divider_shown(wide_layout) { return wide_layout }
function tunnel_screen_map_shown(wide_layout) { return wide_layout }
function tunnel_screen_indicator_shown(busy) { return busy }
function activation_notice_row_shown(activation_notice) { return activation_notice !== "" }

// ---- Exit list ----
function exit_group_header_shown(is_header) { return is_header }
function exit_row_shown(is_header) { return !is_header }
function group_flag_image_shown(has_flag) { return has_flag }
function group_flag_text_shown(has_flag) { return !has_flag }
function current_exit_dot_shown(group_header_holds_current, collapsed) {
    return group_header_holds_current && collapsed
}

// ---- Tunnel circuit panel ----
function upper_segment_shown(is_first) { return !is_first }
function lower_segment_shown(is_last) { return !is_last }

// ---- Node-kind badge: numbers equal within 1e-6 ----
function kind_is(kind, code) { return Math.abs(Number(kind) - code) < 1e-6 }
function residential_variant_shown(kind) { return kind_is(kind, 1) }
function datacenter_variant_shown(kind) { return kind_is(kind, 2) }

// ---- World map ----
function entry_marker_shown(entry_on_map) { return entry_on_map }
