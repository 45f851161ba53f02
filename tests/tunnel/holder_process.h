#pragma once
// The tunnel_holder program as a child of the test, for the end-to-end tests of the embedded
// tunnel (Linux).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace ostrel::test {

// A separate process that holds the tunnel, as the program would.
struct Holder {
    pid_t pid = 0;
    int out = -1;

    explicit Holder(const std::vector<std::string>& args) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        std::vector<std::string> argv{OSTREL_TUNNEL_HOLDER};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargv;
        for (auto& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        if (::posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, cargv.data(), environ) != 0) pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out = fds[0];
    }
    ~Holder() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            (void)wait();
        }
        if (out >= 0) ::close(out);
    }
    // The next line it prints, waiting at most 20 s.
    std::string line() {
        std::string text;
        char c = 0;
        while (text.empty() || text.back() != '\n') {
            pollfd p{out, POLLIN, 0};
            if (::poll(&p, 1, 20000) <= 0 || ::read(out, &c, 1) != 1) return text;
            text.push_back(c);
        }
        text.pop_back();
        return text;
    }
    // How it ended; one that has not ended within 30 s is killed (and reads as killed).
    int wait() {
        using namespace std::chrono_literals;
        int status = 0;
        for (int i = 0; i < 3000 && ::waitpid(pid, &status, WNOHANG) == 0; ++i) {
            std::this_thread::sleep_for(10ms);
            if (i == 2999) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
            }
        }
        pid = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
};

}  // namespace ostrel::test
