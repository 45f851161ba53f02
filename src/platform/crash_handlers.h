#pragma once
// Every way the process can die of a fault, routed through one crash path that brings the
// tunnel down first. Linux: SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT, handled on an
// alternate stack so that a stack overflow of the UI thread is caught too. Windows: unhandled
// exceptions and abort().

#include <chrono>
#include <functional>

#include "common/result.h"

namespace ostrel {

// Starts the crash watcher, a thread that runs `before_end` when a crash asks it to, and routes
// the fatal ends to it. The failing thread waits for `before_end` at most `limit` (the failing
// thread may hold what it needs), then the process ends as it would have without us: the
// signal's default action (exit status and core dump unchanged), the exception's code. Only the
// first crash waits: a crash while the path runs (inside `before_end`, or on another thread)
// ends the process at once. Installed once.
Status<> install_crash_handlers(std::function<void()> before_end, std::chrono::milliseconds limit);

// The same crash path from an ordinary context (the terminate handler): runs `before_end` on
// the watcher within the limit. False, at once, when the path ran before or nothing is installed.
bool run_crash_path();

}  // namespace ostrel
