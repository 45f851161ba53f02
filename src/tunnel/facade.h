#pragma once
// The facade's decisions over its two paths, with the one lock that serialises tunnel changes.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "tunnel/tunnel.h"

namespace ostrel {

// How long `ensure_tunnel_down` waits for a tunnel change in progress before it goes on without
// the lock: the crash hook calls it while the failing thread may hold that lock for ever.
inline constexpr std::chrono::milliseconds ENSURE_DOWN_LOCK_WAIT{2000};
// How long the program's own end waits for a start in progress to finish or roll back, so that
// the tunnel-down after it finds what the start set up: a start runs a handful of outside
// commands, each of them bounded.
inline constexpr std::chrono::milliseconds QUIT_START_WAIT{8000};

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
    std::function<std::optional<std::string>()> embedded_fault;
};

TunnelPaths system_tunnel_paths();

// A timed lock made of a mutex and a condition variable. (std::timed_mutex's timed wait goes
// through pthread_mutex_clocklock, which the thread sanitizer of this toolchain does not follow.)
class ChangeLock {
public:
    void lock();
    void unlock();
    template <class Rep, class Period>
    bool try_lock_for(std::chrono::duration<Rep, Period> wait) {
        std::unique_lock guard(mutex_);
        if (!changed_.wait_for(guard, wait, [&] { return !held_; })) return false;
        held_ = true;
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
};

class TunnelFacade {
public:
    explicit TunnelFacade(TunnelPaths paths, std::chrono::milliseconds ensure_down_wait = ENSURE_DOWN_LOCK_WAIT);

    Status<> up(const TunnelConfig& config);
    Status<> down();
    void ensure_down();
    // The same, waiting at most `change_wait` for a change in progress.
    void ensure_down(std::chrono::milliseconds change_wait);
    TunnelStatus status() const;
    TunnelStats stats() const;
    std::optional<std::string> fault() const;

private:
    Status<> down_unlocked();

    TunnelPaths paths_;
    std::chrono::milliseconds ensure_down_wait_;
    // One tunnel change at a time; status and statistics never take it.
    ChangeLock change_;
};

}  // namespace ostrel
