#include "main/status_poll.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "main/events.h"
#include "tunnel/tunnel.h"

namespace ostrel {

std::atomic<bool> TUNNEL_DOWN_RUNNING{false};

namespace {

struct TunnelDownEnd {
    std::mutex mutex;
    std::condition_variable finished;
};

// Never destroyed: a detached tunnel-down thread may still signal it when the process ends.
TunnelDownEnd& tunnel_down_end() {
    static TunnelDownEnd* const end = new TunnelDownEnd;
    return *end;
}

// `last_fault` is the fault reported before: a fault goes into one report only, so that a
// notice the user dismissed does not come back every poll.
TunnelStatusReport build_report(bool first, std::optional<bool> elevated, std::optional<std::string>& last_fault) {
    TunnelStatusReport report;
    report.status = tunnel_status();
    if (report.status != TunnelStatus::Down) report.stats = tunnel_stats();
    report.first_report = first;
    report.elevated = elevated;
    auto fault = tunnel_fault();
    if (fault != last_fault) report.fault = fault;
    last_fault = std::move(fault);
    return report;
}

}  // namespace

void poll_tunnel_status(WeakWindow window, std::chrono::milliseconds interval) {
    const bool elevated = is_elevated();
    std::optional<std::string> last_fault;
    if (!post_tunnel_status(build_report(true, elevated, last_fault), window)) return;
    for (;;) {
        std::this_thread::sleep_for(interval);
        if (!post_tunnel_status(build_report(false, std::nullopt, last_fault), window)) return;
    }
}

void spawn_tunnel_down(const WeakWindow& window) {
    if (TUNNEL_DOWN_RUNNING.exchange(true)) return;
    std::thread(tunnel_down_thread, window).detach();
}

void tunnel_down_thread(WeakWindow window) {
    const Status<> result = tunnel_down();
    TunnelDownEnd& end = tunnel_down_end();
    {
        std::lock_guard lock(end.mutex);
        TUNNEL_DOWN_RUNNING.store(false);
    }
    end.finished.notify_all();
    if (!result.ok()) post_worker_event(WorkerEvent{WorkerEvent::ErrorText{result.error()}}, window);
}

void wait_for_tunnel_down() {
    TunnelDownEnd& end = tunnel_down_end();
    std::unique_lock lock(end.mutex);
    end.finished.wait(lock, [] { return !TUNNEL_DOWN_RUNNING.load(); });
}

}  // namespace ostrel
