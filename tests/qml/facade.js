.pragma library
// Puts the facade's properties that the window chrome reads back to their defaults.
function reset(mw) {
    mw.current_screen = mw.SignIn
    mw.busy = false
    mw.account_number = ""
    mw.account_status = ""
    mw.device_name = ""
    mw.tunnel_state = "down"
    mw.tunnel_title = "TUNNEL DOWN"
    mw.notice_text = ""
    mw.notice_is_warning = true
    mw.circuit_panel_open = false
    mw.account_panel_open = false
    mw.software_rendering = false
    mw.hovered_caption_button = 0
    mw.window_maximized = false
    mw.search_text = ""
    mw.can_return_to_tunnel = false
    mw.activation_notice = ""
}
