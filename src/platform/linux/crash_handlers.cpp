#include "platform/crash_handlers.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <new>

#include "common/thread_start.h"
#include "platform/os_error.h"

// The signal handler may only do what is safe there: it writes one byte to the watcher's pipe
// and polls the answer pipe; the watcher runs the tunnel-down outside the signal's context.
namespace ostrel {
namespace {

constexpr int FATAL_SIGNALS[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// Room for the handler and the libc calls it makes, whatever the system's minimum.
constexpr std::size_t ALT_STACK_BYTES = 64 * 1024;

std::atomic<bool> path_taken{false};
int request_write = -1;
int answer_read = -1;
long limit_ms = 0;

long now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

// Async-signal-safe: write, poll and clock_gettime only.
bool take_crash_path() {
    if (request_write < 0 || path_taken.exchange(true)) return false;
    const char byte = 'c';
    if (::write(request_write, &byte, 1) != 1) return true;
    const long deadline = now_ms() + limit_ms;
    for (long left = limit_ms; left > 0; left = deadline - now_ms()) {
        pollfd answer{answer_read, POLLIN, 0};
        const int ready = ::poll(&answer, 1, static_cast<int>(left));
        if (ready != 0 && !(ready < 0 && errno == EINTR)) break;
    }
    return true;
}

void on_fatal_signal(int signal) {
    const int saved = errno;
    (void)take_crash_path();
    // The original end: the default action, raised again. The signal stays blocked until this
    // handler returns, and a fault's instruction runs again then: either way the process ends
    // by this signal.
    struct sigaction original {};
    original.sa_handler = SIG_DFL;
    sigemptyset(&original.sa_mask);
    ::sigaction(signal, &original, nullptr);
    ::raise(signal);
    errno = saved;
}

// The calling thread's alternate signal stack, for as long as the object lives. The stack the
// thread had before goes back at the end: a sanitizer that gave the thread one frees that one
// when the thread ends, and must find its own there, not ours.
class AlternateStack {
public:
    AlternateStack() : memory_(new (std::nothrow) char[ALT_STACK_BYTES]) {
        if (!memory_) {
            error_ = ENOMEM;
            return;
        }
        stack_t ours{};
        ours.ss_sp = memory_.get();
        ours.ss_size = ALT_STACK_BYTES;
        if (::sigaltstack(&ours, &previous_) != 0) error_ = errno;
    }
    ~AlternateStack() {
        // A stack the thread may still use is never freed.
        if (error_ == 0 && ::sigaltstack(&previous_, nullptr) != 0) (void)memory_.release();
    }
    AlternateStack(const AlternateStack&) = delete;
    AlternateStack& operator=(const AlternateStack&) = delete;

    int error() const { return error_; }

private:
    std::unique_ptr<char[]> memory_;
    stack_t previous_{};
    int error_ = 0;
};

const AlternateStack& this_thread_stack() {
    thread_local const AlternateStack stack;
    return stack;
}

}  // namespace

Status<> install_crash_handlers(std::function<void()> before_end, std::chrono::milliseconds limit) {
    if (request_write >= 0) return fail("the crash handlers are installed already");
    if (const int error = this_thread_stack().error(); error != 0) return fail(os_error_text(error));
    int request[2];
    int answer[2];
    if (::pipe2(request, O_CLOEXEC) != 0) return fail(last_os_error_text());
    if (::pipe2(answer, O_CLOEXEC) != 0) return fail(last_os_error_text());
    limit_ms = static_cast<long>(limit.count());
    set_thread_setup(&prepare_thread_for_crashes);
    start_thread([request_read = request[0], answer_write = answer[1], before_end = std::move(before_end)] {
        char byte = 0;
        ssize_t n = 0;
        do n = ::read(request_read, &byte, 1);
        while (n < 0 && errno == EINTR);
        if (n != 1) return;
        before_end();
        (void)!::write(answer_write, &byte, 1);
    }).detach();
    request_write = request[1];
    answer_read = answer[0];
    struct sigaction action {};
    action.sa_handler = on_fatal_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK;
    for (const int signal : FATAL_SIGNALS) {
        if (::sigaction(signal, &action, nullptr) != 0) return fail(last_os_error_text());
    }
    return ok_status();
}

bool run_crash_path() { return take_crash_path(); }

void prepare_thread_for_crashes() { (void)this_thread_stack(); }

}  // namespace ostrel
