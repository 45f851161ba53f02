#pragma once
// The process-wide hook for fatal errors: the tunnel comes down before the process dies, whether
// it dies of std::terminate, a broken invariant (fatal_error), a fault or abort().

#include <chrono>
#include <functional>

namespace ostrel {

// How long the hook waits for the tunnel to come down before it lets the process die.
inline constexpr std::chrono::milliseconds CRASH_TUNNEL_DOWN_LIMIT{5000};

// Installs crash_hook in place of the terminate handler installed so far, which it keeps and
// calls after, and routes the faults and abort() through the same crash path.
void install_crash_hook();

// The crash path runs once per process: it brings the tunnel down on the crash watcher, waiting
// at most the limit (the crashing thread may hold what the tunnel-down needs); then the previous
// hook is called.
void crash_hook();

// For tests: what crash_hook runs to bring the tunnel down, and how long it waits.
void set_crash_tunnel_down(std::function<void()> tunnel_down, std::chrono::milliseconds limit);

}  // namespace ostrel
