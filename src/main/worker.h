#pragma once
// The worker thread: every service call and the tunnel bring-up, one command at a time.

#include <chrono>
#include <string>

#include "main/commands.h"
#include "main/weak_window.h"

namespace ostrel {

inline constexpr std::chrono::milliseconds REFRESH_INTERVAL{10000};

void worker_thread_body(CommandReceiver receiver, std::string base_url, WeakWindow window);

}  // namespace ostrel
