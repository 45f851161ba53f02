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

// Reads the tunnel's state and counters and posts them at once, outside the poll's rhythm,
// for a caller off the UI thread that is about to show the tunnel screen. Reports reach the
// window in the order they were read, so an older poll never overwrites this one.
void report_tunnel_status(const WeakWindow& window);

// Asks the status-poll thread for a report at once; its interval counts again from there.
// Never blocks: callable on the UI thread.
void request_tunnel_status();

// Starts the tunnel-down thread unless one already runs.
void spawn_tunnel_down(const WeakWindow& window);

// Returns once no tunnel-down thread runs (at once when none does).
void wait_for_tunnel_down();
void tunnel_down_thread(WeakWindow window);

}  // namespace ostrel
