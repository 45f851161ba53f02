#pragma once
// "--quit": asking a running copy to end. Free of the toolkit, so the Windows build has it too.

#include <chrono>

namespace ostrel {

inline constexpr std::chrono::milliseconds QUIT_WAIT_LIMIT{10000};
inline constexpr std::chrono::milliseconds QUIT_POLL_INTERVAL{25};

enum class QuitOutcome {
    NoneRunning,   // no running copy was found; nothing was asked
    Ended,         // it was asked and went away within the limit
    StillRunning,  // it was asked and is still there after the limit
};

// Finds the running copy, asks it to quit and looks for it every QUIT_POLL_INTERVAL until it is
// gone or the limit has passed.
QuitOutcome request_running_instance_quit(std::chrono::milliseconds limit);

// The whole "--quit" run: the exit status, 0 when none ran or it went away; 1, with the reason
// on the standard error stream, when it is still running after the limit.
int run_quit_command(std::chrono::milliseconds limit);

}  // namespace ostrel
