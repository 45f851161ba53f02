#include "main/crash_hook.h"

#include <exception>

#include "common/fatal.h"
#include "platform/crash_handlers.h"
#include "tunnel/tunnel.h"

namespace ostrel {
namespace {

std::terminate_handler previous_hook = nullptr;
std::function<void()> crash_tunnel_down = [] { ensure_tunnel_down(); };
std::chrono::milliseconds crash_limit = CRASH_TUNNEL_DOWN_LIMIT;

}  // namespace

void install_crash_hook() {
    // Without the handlers a fault ends the process at once, tunnel up: nothing better to do.
    (void)install_crash_handlers(crash_tunnel_down, crash_limit);
    previous_hook = std::set_terminate(&crash_hook);
}

void crash_hook() {
    (void)run_crash_path();
    if (previous_hook != nullptr && previous_hook != &crash_hook) previous_hook();
    fatal_error("terminate called");
}

void set_crash_tunnel_down(std::function<void()> tunnel_down, std::chrono::milliseconds limit) {
    crash_tunnel_down = std::move(tunnel_down);
    crash_limit = limit;
}

}  // namespace ostrel
