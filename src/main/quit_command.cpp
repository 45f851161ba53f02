/*
 * Asks a running copy to quit, polls until it is gone or the limit has passed, and turns the
 * outcome into an exit status.
 */
#include "main/quit_command.h"

#include <cstdio>
#include <string>
#include <thread>

#include "platform/instance_quit.h"
#include "win32_frame/frame_constants.h"

namespace ostrel {
namespace {

std::string duration_text(std::chrono::milliseconds limit) {
    // Whole seconds read as seconds: 10000 ms gives "10 s", 1500 ms stays "1500 ms".
    if (limit.count() % 1000 == 0) return std::to_string(limit.count() / 1000) + " s";
    return std::to_string(limit.count()) + " ms";
}

}  // namespace

QuitOutcome request_running_instance_quit(std::chrono::milliseconds limit) {
    if (!running_instance_found()) return QuitOutcome::NoneRunning;
    post_quit_to_running_instance();  // a failed post still waits: the copy may be ending anyway
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Looking before checking the deadline means a copy that ends during the last sleep still
        // counts as Ended, and even a zero limit gets one look after the request.
        if (!running_instance_found()) return QuitOutcome::Ended;
        if (std::chrono::steady_clock::now() >= deadline) return QuitOutcome::StillRunning;
        std::this_thread::sleep_for(QUIT_POLL_INTERVAL);
    }
}

int run_quit_command(std::chrono::milliseconds limit) {
    if (request_running_instance_quit(limit) != QuitOutcome::StillRunning) return 0;
    std::fprintf(stderr, "Error: the running %s was asked to quit but is still running after %s\n", APP_TITLE,
                 duration_text(limit).c_str());
    std::fflush(stderr);
    return 1;
}

}  // namespace ostrel
