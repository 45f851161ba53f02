#include "main/crash_hook.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "tunnel/tunnel.h"

namespace ostrel {
namespace {

std::terminate_handler previous_hook = nullptr;
std::atomic<bool> hook_ran{false};
std::function<void()> crash_tunnel_down = [] { ensure_tunnel_down(); };
std::chrono::milliseconds crash_limit = CRASH_TUNNEL_DOWN_LIMIT;

struct Done {
    std::mutex mutex;
    std::condition_variable cv;
    bool finished = false;
};

void bring_tunnel_down_within_limit() {
    auto done = std::make_shared<Done>();
    std::thread([done, down = crash_tunnel_down] {
        down();
        std::lock_guard lock(done->mutex);
        done->finished = true;
        done->cv.notify_all();
    }).detach();
    std::unique_lock lock(done->mutex);
    done->cv.wait_for(lock, crash_limit, [&] { return done->finished; });
}

}  // namespace

void install_crash_hook() { previous_hook = std::set_terminate(&crash_hook); }

void crash_hook() {
    if (!hook_ran.exchange(true)) bring_tunnel_down_within_limit();
    if (previous_hook != nullptr && previous_hook != &crash_hook) previous_hook();
    std::abort();
}

void set_crash_tunnel_down(std::function<void()> tunnel_down, std::chrono::milliseconds limit) {
    crash_tunnel_down = std::move(tunnel_down);
    crash_limit = limit;
}

}  // namespace ostrel
