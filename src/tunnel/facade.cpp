/*
 * Turns each tunnel request into calls on the two paths held in `TunnelPaths`: the system service
 * and the embedded tunnel. Starts and stops take turns on one `ChangeLock`, so that a stop does
 * not cut into a half-done start, except when `ensure_down` runs out of patience. Status,
 * statistics and fault skip that lock and can answer while a change is still running.
 */
#include "tunnel/facade.h"

#include "common/utf8.h"
#include "platform/environment.h"

namespace ostrel {

// Read afresh at each call, so a changed variable counts from the next one. The match is exact
// after trimming: "System" with a capital gives Auto, just as an unset variable does.
TunnelMode tunnel_mode() {
    const auto value = env_text("OSTREL_TUNNEL");
    if (!value) return TunnelMode::Auto;
    const std::string_view mode = trim_white_space(*value);
    if (mode == "system") return TunnelMode::System;
    if (mode == "embedded") return TunnelMode::Embedded;
    return TunnelMode::Auto;
}

void ChangeLock::lock() {
    std::unique_lock guard(mutex_);
    // Testing `held_` covers spurious wake-ups and a lock that was already free before the wait
    // began.
    changed_.wait(guard, [&] { return !held_; });
    held_ = true;
}

void ChangeLock::unlock() {
    {
        std::lock_guard guard(mutex_);
        held_ = false;
    }
    // One waiter is enough, since a single thread can take the lock. The mutex is released first,
    // so the woken thread need not block on it.
    changed_.notify_one();
}

TunnelFacade::TunnelFacade(TunnelPaths paths, std::chrono::milliseconds ensure_down_wait)
    : paths_(std::move(paths)), ensure_down_wait_(ensure_down_wait) {}

Status<> TunnelFacade::up(const TunnelConfig& config) {
    std::lock_guard lock(change_);
    const TunnelMode mode = tunnel_mode();
    // The other path is stopped before the chosen one starts. Its outcome is dropped, so a failed
    // stop does not prevent the start.
    if (mode == TunnelMode::System || (mode == TunnelMode::Auto && paths_.wireguard_present())) {
        (void)paths_.embedded_stop();
        return paths_.service_up(config);
    }
    // In Auto this point is reached only when `wireguard_present` was false, so the service is
    // taken down only in the forced mode.
    if (mode == TunnelMode::Embedded && paths_.wireguard_present()) (void)paths_.service_down();
    return paths_.embedded_start(config);
}

// Both paths are stopped even if the first fails; when both fail, the embedded error is the one
// returned.
Status<> TunnelFacade::down_unlocked() {
    auto stopped = paths_.embedded_stop();
    Status<> service = ok_status();
    if (paths_.wireguard_present()) service = paths_.service_down();
    if (!stopped) return stopped;
    return service;
}

Status<> TunnelFacade::down() {
    std::lock_guard lock(change_);
    return down_unlocked();
}

void TunnelFacade::ensure_down() { ensure_down(ensure_down_wait_); }

void TunnelFacade::ensure_down(std::chrono::milliseconds change_wait) {
    // Deferred, so that the destructor unlocks only if the timed attempt below took the lock.
    std::unique_lock lock(change_, std::defer_lock);
    // A change that does not end in time may belong to the thread that is failing: the tunnel
    // is brought down without the lock then; each path guards its own state.
    (void)lock.try_lock_for(change_wait);
    (void)down_unlocked();
}

TunnelStatus TunnelFacade::status() const {
    // A tunnel whose pumps gave up carries nothing: it is down, whatever holds its slot.
    if (paths_.embedded_running()) return paths_.embedded_fault() ? TunnelStatus::Down : TunnelStatus::EmbeddedUp;
    // With the embedded mode forced, a running service is not reported as this tunnel.
    if (tunnel_mode() == TunnelMode::Embedded) return TunnelStatus::Down;
    if (paths_.wireguard_present() && paths_.service_running()) return TunnelStatus::ServiceUp;
    return TunnelStatus::Down;
}

TunnelStats TunnelFacade::stats() const {
    if (paths_.embedded_running()) return paths_.embedded_stats();
    if (paths_.wireguard_present()) return paths_.service_stats();
    return {};
}

std::optional<std::string> TunnelFacade::fault() const { return paths_.embedded_fault(); }

}  // namespace ostrel
