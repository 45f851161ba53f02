#pragma once
// The program's start-up, event loop and shutdown.

#include <string>
#include <vector>

namespace ostrel {

inline constexpr const char* DEFAULT_API_BASE_URL = "https://api.ostrelvpn.net";

struct AppOptions {
    // Test seam: the event loop ends at once with a failure.
    bool force_event_loop_failure = false;
};

// The whole program; returns the exit status.
int run_app(int argc, char** argv, const AppOptions& options = {});

// Whether any argument, the program path included, is exactly "--quit".
bool quit_requested(const std::vector<std::string>& args);

// Starts a copy with the CPU renderer and ends this process, unless OSTREL_RENDERER is set to
// valid text or the copy cannot start; then it returns.
void relaunch_with_software_renderer();

}  // namespace ostrel
