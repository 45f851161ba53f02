#pragma once
// Every way the process can die of a fault, routed through one crash path that brings the
// tunnel down first. Linux: SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT, handled on an
// alternate stack of each thread so that a stack overflow is caught too. Windows: unhandled
// exceptions and abort(), with stack kept back on each thread for the filter.

#include <chrono>
#include <functional>

#include "common/result.h"

namespace ostrel {

// Starts the crash watcher, a thread that runs `before_end` when a crash asks it to, and routes
// the fatal ends to it. The failing thread waits for `before_end` at most `limit` (the failing
// thread may hold what it needs), then the process ends as it would have without us: the
// signal's default action (exit status and core dump unchanged), the exception's code. Only the
// first crash waits: a crash while the path runs (inside `before_end`, or on another thread)
// ends the process at once. Installed once. Prepares the calling thread, and every thread
// started afterwards through `start_thread` (common/thread_start.h), as below.
Status<> install_crash_handlers(std::function<void()> before_end, std::chrono::milliseconds limit);

// Readies the calling thread for a stack overflow: Linux gives it an alternate signal stack of
// its own, taken back (and the one it had before put back) when the thread ends; Windows keeps
// stack back for the filter. Once per thread: later calls do nothing.
void prepare_thread_for_crashes();

// The same crash path from an ordinary context (the terminate handler): runs `before_end` on
// the watcher within the limit. False, at once, when the path ran before or nothing is installed.
bool run_crash_path();

}  // namespace ostrel
