#pragma once
// The program's start-up, event loop and shutdown.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace ostrel {

class MainWindow;

inline constexpr const char* APP_TITLE = "OstrelVPN";
inline constexpr std::chrono::milliseconds QUIT_WAIT_LIMIT{10000};
inline constexpr std::chrono::milliseconds QUIT_POLL_INTERVAL{25};
inline constexpr const char* DEFAULT_API_BASE_URL = "https://api.ostrelvpn.net";

struct AppOptions {
    // Test seam: the event loop ends at once with a failure.
    bool force_event_loop_failure = false;
    // Test seam: runs once the window exists, before the worker starts.
    std::function<void(MainWindow&)> on_window_created;
};

// The whole program; returns the exit status.
int run_app(int argc, char** argv, const AppOptions& options = {});

// Whether any argument, the program path included, is exactly "--quit".
bool quit_requested(const std::vector<std::string>& args);

// Asks a running copy to quit and waits at most the limit for it to go; whether one was found.
bool request_running_instance_quit(std::chrono::milliseconds limit);

// Starts a copy with the CPU renderer and ends this process, unless OSTREL_RENDERER is set to
// valid text or the copy cannot start; then it returns.
void relaunch_with_software_renderer();

}  // namespace ostrel
