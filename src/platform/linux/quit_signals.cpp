#include "platform/quit_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "common/thread_start.h"
#include "platform/os_error.h"

// A self-pipe: the handler only writes one byte (all it may do there); a thread of ours reads
// it and runs the quit path outside the signal's context.
namespace ostrel {
namespace {

int quit_pipe_write = -1;

void on_signal(int) {
    const int saved = errno;
    const char byte = 'q';
    [[maybe_unused]] const ssize_t n = ::write(quit_pipe_write, &byte, 1);
    errno = saved;
}

}  // namespace

Status<> route_quit_signals(std::function<void()> on_quit) {
    if (quit_pipe_write >= 0) return fail("the quit signals are routed already");
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return fail(last_os_error_text());
    // A full pipe means a quit is waiting to be read already: the handler never blocks.
    ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
    quit_pipe_write = fds[1];
    start_thread([read_end = fds[0], on_quit = std::move(on_quit)] {
        for (;;) {
            char byte = 0;
            const ssize_t n = ::read(read_end, &byte, 1);
            if (n == 1) on_quit();
            if (n == 0 || (n < 0 && errno != EINTR)) return;
        }
    }).detach();
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        if (::sigaction(signal, &action, nullptr) != 0) return fail(last_os_error_text());
    }
    return ok_status();
}

}  // namespace ostrel
