#pragma once
// The status-poll thread and the tunnel-down thread.

#include <atomic>
#include <chrono>

#include "ui/weak_window.h"

namespace ostrel {

inline constexpr std::chrono::milliseconds STATUS_POLL_INTERVAL{2000};

// True while a tunnel-down thread runs.
extern std::atomic<bool> TUNNEL_DOWN_RUNNING;

// Start routine of the status-poll thread: a first report at once, then one every interval,
// until a post fails.
void poll_tunnel_status(WeakWindow window, std::chrono::milliseconds interval = STATUS_POLL_INTERVAL);

// Starts the tunnel-down thread unless one already runs.
void spawn_tunnel_down(const WeakWindow& window);

// Returns once no tunnel-down thread runs (at once when none does).
void wait_for_tunnel_down();
void tunnel_down_thread(WeakWindow window);

}  // namespace ostrel
