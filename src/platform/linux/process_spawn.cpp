#include "platform/linux/process_spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <optional>
#include <thread>

#include "common/utf8.h"
#include "platform/linux/fd.h"
#include "platform/os_error.h"

extern char** environ;

namespace ostrel {
namespace {

struct Pipe {
    Fd read;
    Fd write;
};

Result<int> open_pipe(Pipe& pipe) {
    int fds[2];
    // Close-on-exec, so that children started at the same time by other threads do not hold
    // each other's pipes open.
    if (::pipe2(fds, O_CLOEXEC) != 0) return fail(last_os_error_text());
    pipe.read.reset(fds[0]);
    pipe.write.reset(fds[1]);
    return 0;
}

using Clock = std::chrono::steady_clock;

// Reads both outputs at once until both are closed or the deadline passes; one after the other
// could deadlock on a full pipe. Whether both were closed in time.
bool drain(int out_fd, int err_fd, std::string& out, std::string& err, Clock::time_point deadline) {
    std::array<pollfd, 2> fds{{{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}}};
    std::array<std::string*, 2> sinks{&out, &err};
    char buffer[4096];
    int open = 2;
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(std::min<long long>(left, INT_MAX)));
        if (ready < 0) {
            if (errno == EINTR) continue;
            return true;
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof(buffer));
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --open;
            }
        }
    }
    return true;
}

// Waits for the child; at the deadline it is killed with its whole process group.
std::optional<int> wait_for_exit(pid_t pid, Clock::time_point deadline, bool& killed) {
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, killed ? 0 : WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) return std::nullopt;
        if (done == 0 && Clock::now() >= deadline) {
            ::kill(-pid, SIGKILL);
            killed = true;
        } else if (done == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    if (!killed && WIFEXITED(status)) return WEXITSTATUS(status);
    return std::nullopt;
}

}  // namespace

Result<CommandOutput> spawn_and_wait(const std::string& program, const std::vector<std::string>& args,
                                     std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    Pipe out, err;
    if (auto r = open_pipe(out); !r) return fail(r.error());
    if (auto r = open_pipe(err); !r) return fail(r.error());

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.write.get(), 1);
    posix_spawn_file_actions_adddup2(&actions, err.write.get(), 2);
    // A group of its own, so that a deadline ends the program and everything it started.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) return fail(os_error_text(rc));
    out.write.reset();
    err.write.reset();

    CommandOutput result;
    std::string raw_out, raw_err;
    bool killed = false;
    if (!drain(out.read.get(), err.read.get(), raw_out, raw_err, deadline)) {
        ::kill(-pid, SIGKILL);
        killed = true;
    }
    result.exit_code = wait_for_exit(pid, deadline, killed);
    if (killed) {
        // The group is gone: what it wrote before is kept, nothing more comes.
        result.timed_out = limit;
        result.exit_code.reset();
        drain(out.read.get(), err.read.get(), raw_out, raw_err, Clock::now());
    }
    result.out = to_valid_utf8(raw_out);
    result.err = to_valid_utf8(raw_err);
    return result;
}

}  // namespace ostrel
