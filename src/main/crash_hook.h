#pragma once
// The process-wide hook for fatal errors: the tunnel comes down before the process dies.

#include <chrono>
#include <functional>

namespace ostrel {

// How long the hook waits for the tunnel to come down before it lets the process die.
inline constexpr std::chrono::milliseconds CRASH_TUNNEL_DOWN_LIMIT{5000};

// Installs crash_hook in place of the hook installed so far, which it keeps and calls after.
void install_crash_hook();

// Runs once per process: brings the tunnel down on a helper thread, waiting at most the limit
// (the crashing thread may hold what the tunnel-down needs), then calls the previous hook.
void crash_hook();

// For tests: what crash_hook runs to bring the tunnel down, and how long it waits.
void set_crash_tunnel_down(std::function<void()> tunnel_down, std::chrono::milliseconds limit);

}  // namespace ostrel
