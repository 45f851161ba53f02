#pragma once
// Starting the program under test as a process of its own, waiting for it, and reading its
// window back through the test hook's socket (support/window_probe.h).

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/scoped_config_home.h"

namespace ostrel::test {

// A fresh folder for a program under test, removed at the end: its runtime, temporary and
// configuration folders lie in it, and it runs on the offscreen platform unless it is to use the
// display. Not `made()` when the folder cannot be made.
inline ScopedConfigHome isolated_program_folder(const char* prefix, bool offscreen = true) {
    ScopedConfigHome folder(prefix, "config");
    if (!folder.made()) return folder;
    setenv("XDG_RUNTIME_DIR", folder.folder().c_str(), 1);
    setenv("TMPDIR", folder.folder().c_str(), 1);
    if (offscreen) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return folder;
}

// An environment variable's value, empty when it is not set.
inline std::string env_text(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

inline pid_t start_process(const std::vector<std::string>& argv) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

inline int wait_exit(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

// One request to the probe at `path`; none when nothing listens there.
inline std::optional<std::string> probe_request(const std::string& path, const std::string& request) {
    sockaddr_un addr{};
    if (path.size() >= sizeof(addr.sun_path)) return std::nullopt;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) {
        close(fd);
        return std::nullopt;
    }
    const std::string line = request + "\n";
    if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        close(fd);
        return std::nullopt;
    }
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof(buf))) > 0;) out.append(buf, static_cast<std::size_t>(n));
    close(fd);
    return out;
}

// The window's properties and model figures as the probe's "dump" gives them.
inline std::map<std::string, std::string> probe_dump(const std::string& path) {
    std::map<std::string, std::string> values;
    const auto text = probe_request(path, "dump");
    if (!text) return values;
    std::size_t start = 0;
    while (start < text->size()) {
        std::size_t end = text->find('\n', start);
        if (end == std::string::npos) end = text->size();
        const std::string line = text->substr(start, end - start);
        if (const auto eq = line.find('='); eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
        start = end + 1;
    }
    return values;
}

}  // namespace ostrel::test
