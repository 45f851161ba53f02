#pragma once
// The frame's ways of ending the program, one routine each, used by the Win32 window procedure
// and by the Linux stand-in alike.

#include <functional>

#include "win32_frame/frame_host.h"

namespace ostrel {

// The tray menu's "Close" and a second copy's quit request: the tray icon goes first, then the
// event loop ends; the entry point brings the tunnel down after the loop.
void quit_from_frame(FrameHost& host, const std::function<void()>& remove_tray);

// The end of the user's session: the tray icon goes, the tunnel is brought down here (the
// process may not get past the loop), then the event loop ends.
void end_session_from_frame(FrameHost& host, const std::function<void()>& remove_tray);

}  // namespace ostrel
