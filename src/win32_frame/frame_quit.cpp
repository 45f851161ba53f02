/*
 * Runs the caller's tray removal before anything else, so the icon goes while the event loop still
 * runs.
 */
#include "win32_frame/frame_quit.h"

namespace ostrel {

void quit_from_frame(FrameHost& host, const std::function<void()>& remove_tray) {
    remove_tray();
    host.quit_event_loop();
}

void end_session_from_frame(FrameHost& host, const std::function<void()>& remove_tray) {
    remove_tray();
    host.ensure_tunnel_down();
    host.quit_event_loop();
}

}  // namespace ostrel
