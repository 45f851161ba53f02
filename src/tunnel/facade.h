#pragma once
// The facade's decisions over its two paths, with the one lock that serialises tunnel changes.

#include <chrono>
#include <functional>
#include <mutex>

#include "tunnel/tunnel.h"

namespace ostrel {

// How long `ensure_tunnel_down` waits for a tunnel change in progress before it goes on without
// the lock: the crash hook calls it while the failing thread may hold that lock for ever.
inline constexpr std::chrono::milliseconds ENSURE_DOWN_LOCK_WAIT{2000};

// The operations of the service path and of the embedded path that the facade calls.
struct TunnelPaths {
    std::function<bool()> wireguard_present;
    std::function<Status<>(const TunnelConfig&)> service_up;
    std::function<Status<>()> service_down;
    std::function<bool()> service_running;
    std::function<TunnelStats()> service_stats;
    std::function<Status<>(const TunnelConfig&)> embedded_start;
    std::function<Status<>()> embedded_stop;
    std::function<bool()> embedded_running;
    std::function<TunnelStats()> embedded_stats;
};

TunnelPaths system_tunnel_paths();

class TunnelFacade {
public:
    explicit TunnelFacade(TunnelPaths paths, std::chrono::milliseconds ensure_down_wait = ENSURE_DOWN_LOCK_WAIT);

    Status<> up(const TunnelConfig& config);
    Status<> down();
    void ensure_down();
    TunnelStatus status() const;
    TunnelStats stats() const;

private:
    Status<> down_unlocked();

    TunnelPaths paths_;
    std::chrono::milliseconds ensure_down_wait_;
    // One tunnel change at a time; status and statistics never take it.
    std::timed_mutex change_;
};

}  // namespace ostrel
