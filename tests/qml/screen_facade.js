.pragma library
// Puts the facade's properties that the sign-in and tunnel screens read back to their defaults.
function reset(mw) {
    mw.current_screen = mw.SignIn
    mw.busy = false
    mw.account_number = ""
    mw.account_status = ""
    mw.device_name = ""
    mw.tunnel_address = ""
    mw.entry_location = ""
    mw.current_exit_title = ""
    mw.bytes_received = ""
    mw.bytes_sent = ""
    mw.handshake_text = ""
    mw.activation_notice = ""
    mw.tunnel_state = "down"
    mw.tunnel_title = "TUNNEL DOWN"
    mw.tunnel_path = ""
    mw.notice_text = ""
    mw.circuit_panel_open = false
    mw.account_panel_open = false
}
