#include "tunnel/facade.h"

#include "common/utf8.h"
#include "platform/environment.h"

namespace ostrel {

namespace {

// Marks a tunnel change as running for the life of the guard.
class Changing {
public:
    Changing(bool& flag, std::mutex& mutex, std::condition_variable& changed)
        : flag_(flag), mutex_(mutex), changed_(changed) {}
    Changing(const Changing&) = delete;
    Changing& operator=(const Changing&) = delete;
    ~Changing() {
        {
            std::lock_guard lock(mutex_);
            flag_ = false;
        }
        changed_.notify_all();
    }

private:
    bool& flag_;
    std::mutex& mutex_;
    std::condition_variable& changed_;
};

}  // namespace

TunnelMode tunnel_mode() {
    const auto value = env_text("OSTREL_TUNNEL");
    if (!value) return TunnelMode::Auto;
    const std::string_view mode = trim_white_space(*value);
    if (mode == "system") return TunnelMode::System;
    if (mode == "embedded") return TunnelMode::Embedded;
    return TunnelMode::Auto;
}

TunnelFacade::TunnelFacade(TunnelPaths paths, std::chrono::milliseconds ensure_down_wait)
    : paths_(std::move(paths)), ensure_down_wait_(ensure_down_wait) {}

void TunnelFacade::announce_down() {
    std::lock_guard lock(mutex_);
    ++announced_downs_;
}

Status<> TunnelFacade::up(const TunnelConfig& config) {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !changing_ && announced_downs_ == 0; });
        changing_ = true;
    }
    Changing guard(changing_, mutex_, changed_);
    const TunnelMode mode = tunnel_mode();
    if (mode == TunnelMode::System || (mode == TunnelMode::Auto && paths_.wireguard_present())) {
        (void)paths_.embedded_stop();
        return paths_.service_up(config);
    }
    if (mode == TunnelMode::Embedded && paths_.wireguard_present()) (void)paths_.service_down();
    return paths_.embedded_start(config);
}

Status<> TunnelFacade::down_unlocked() {
    auto stopped = paths_.embedded_stop();
    Status<> service = ok_status();
    if (paths_.wireguard_present()) service = paths_.service_down();
    if (!stopped) return stopped;
    return service;
}

Status<> TunnelFacade::down() {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !changing_; });
        changing_ = true;
    }
    Status<> result = [&] {
        Changing guard(changing_, mutex_, changed_);
        return down_unlocked();
    }();
    {
        std::lock_guard lock(mutex_);
        if (announced_downs_ > 0) --announced_downs_;
    }
    changed_.notify_all();
    return result;
}

void TunnelFacade::ensure_down() {
    bool locked = false;
    {
        std::unique_lock lock(mutex_);
        locked = changed_.wait_for(lock, ensure_down_wait_, [&] { return !changing_; });
        if (locked) changing_ = true;
    }
    if (!locked) {
        // A change that does not finish in time (its thread may be the one failing): bring the
        // tunnel down anyway; each path guards its own state.
        (void)down_unlocked();
        return;
    }
    Changing guard(changing_, mutex_, changed_);
    (void)down_unlocked();
}

TunnelStatus TunnelFacade::status() const {
    if (paths_.embedded_running()) return TunnelStatus::EmbeddedUp;
    if (tunnel_mode() == TunnelMode::Embedded) return TunnelStatus::Down;
    if (paths_.wireguard_present() && paths_.service_running()) return TunnelStatus::ServiceUp;
    return TunnelStatus::Down;
}

TunnelStats TunnelFacade::stats() const {
    if (paths_.embedded_running()) return paths_.embedded_stats();
    if (paths_.wireguard_present()) return paths_.service_stats();
    return {};
}

}  // namespace ostrel
