#include "main/status_poll.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/thread_start.h"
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

// Held from reading the tunnel to posting the report, so reports are posted in read order.
std::mutex& report_order() {
    static std::mutex* const order = new std::mutex;
    return *order;
}

// The poll thread's pause, cut short by `request_tunnel_status`. Never destroyed, like the
// tunnel-down end: a detached poll thread may still wait on it when the process ends.
struct PollWake {
    std::mutex mutex;
    std::condition_variable wake;
    bool requested = false;
};

PollWake& poll_wake() {
    static PollWake* const wake = new PollWake;
    return *wake;
}

void pause_between_reports(std::chrono::milliseconds interval) {
    PollWake& w = poll_wake();
    std::unique_lock lock(w.mutex);
    w.wake.wait_for(lock, interval, [&w] { return w.requested; });
    w.requested = false;
}

TunnelStatusReport read_tunnel_status() {
    TunnelStatusReport report;
    report.status = tunnel_status();
    if (report.status != TunnelStatus::Down) report.stats = tunnel_stats();
    return report;
}

// `last_fault` is the fault reported before: a fault goes into one report only, so that a
// notice the user dismissed does not come back every poll.
TunnelStatusReport build_report(bool first, std::optional<bool> elevated, std::optional<std::string>& last_fault) {
    TunnelStatusReport report = read_tunnel_status();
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
    const auto report = [&](bool first, std::optional<bool> elevation) {
        std::lock_guard order(report_order());
        return post_tunnel_status(build_report(first, elevation, last_fault), window);
    };
    if (!report(true, elevated)) return;
    for (;;) {
        pause_between_reports(interval);
        if (!report(false, std::nullopt)) return;
    }
}

// A fault stays with the poll thread's reports, which show each one once.
void report_tunnel_status(const WeakWindow& window) {
    std::lock_guard order(report_order());
    (void)post_tunnel_status(read_tunnel_status(), window);
}

void request_tunnel_status() {
    PollWake& w = poll_wake();
    {
        std::lock_guard lock(w.mutex);
        w.requested = true;
    }
    w.wake.notify_all();
}

void spawn_tunnel_down(const WeakWindow& window) {
    if (TUNNEL_DOWN_RUNNING.exchange(true)) return;
    start_thread(tunnel_down_thread, window).detach();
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
