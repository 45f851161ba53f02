#include "platform/crash_handlers.h"

#include <windows.h>

#include <atomic>
#include <csignal>

#include "common/thread_start.h"
#include "platform/os_error.h"

// The failing thread sets the watcher's request event and waits for its answer event; the
// watcher runs the tunnel-down on a sound stack of its own.
namespace ostrel {
namespace {

// Stack kept back on each thread of ours, so that the filter still runs after a stack overflow.
constexpr ULONG OVERFLOW_RESERVE_BYTES = 64 * 1024;

std::atomic<bool> path_taken{false};
HANDLE request_event = nullptr;
HANDLE answer_event = nullptr;
DWORD limit_ms = 0;

bool take_crash_path() {
    if (request_event == nullptr || path_taken.exchange(true)) return false;
    if (SetEvent(request_event)) WaitForSingleObject(answer_event, limit_ms);
    return true;
}

// The original end: the process ends with the exception's code, as the system's own end of an
// unhandled exception reports it (without the fault dialog).
LONG WINAPI on_unhandled_exception(EXCEPTION_POINTERS* info) {
    (void)take_crash_path();
    TerminateProcess(GetCurrentProcess(), info->ExceptionRecord->ExceptionCode);
    return EXCEPTION_CONTINUE_SEARCH;
}

// The C runtime has put SIGABRT back to its default before calling this: once it returns,
// abort() goes on and ends the process with status 3.
void on_abort(int) { (void)take_crash_path(); }

}  // namespace

Status<> install_crash_handlers(std::function<void()> before_end, std::chrono::milliseconds limit) {
    if (request_event != nullptr) return fail("the crash handlers are installed already");
    HANDLE request = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE answer = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (request == nullptr || answer == nullptr) return fail(last_os_error_text());
    limit_ms = static_cast<DWORD>(limit.count());
    prepare_thread_for_crashes();
    set_thread_setup(&prepare_thread_for_crashes);
    start_thread([request, answer, before_end = std::move(before_end)] {
        if (WaitForSingleObject(request, INFINITE) != WAIT_OBJECT_0) return;
        before_end();
        SetEvent(answer);
    }).detach();
    request_event = request;
    answer_event = answer;
    SetUnhandledExceptionFilter(&on_unhandled_exception);
    if (std::signal(SIGABRT, &on_abort) == SIG_ERR) return fail("SIGABRT cannot be handled");
    return ok_status();
}

bool run_crash_path() { return take_crash_path(); }

void prepare_thread_for_crashes() {
    thread_local const bool reserved = [] {
        ULONG reserve = OVERFLOW_RESERVE_BYTES;
        return SetThreadStackGuarantee(&reserve) != 0;
    }();
    (void)reserved;
}

}  // namespace ostrel
