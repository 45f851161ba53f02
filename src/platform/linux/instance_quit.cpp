#include "platform/instance_quit.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

// A per-user local socket stands in for the window lookup: the running copy listens on it,
// "--quit" connects to it. Only a peer of the same user is obeyed.
namespace ostrel {
namespace {

constexpr const char* kSocketName = "ostrel-desktop.quit";
constexpr char kQuitRequest[] = "quit";

// A folder of this user's that no one else may enter or write to.
bool private_folder(const std::string& dir) {
    struct stat st {};
    return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

// $XDG_RUNTIME_DIR when it is such a folder, else a 0700 folder of ours in the temporary folder.
// In a folder others may write to, anyone could plant the socket: then "--quit" would talk to
// it and a starting copy would believe another one runs.
std::optional<std::string> private_runtime_dir() {
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg != nullptr && xdg[0] == '/' && private_folder(xdg)) {
        return std::string(xdg);
    }
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
    const std::string dir = base + "/ostrel-" + std::to_string(getuid());
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    if (!private_folder(dir)) return std::nullopt;  // someone else's folder, or open to others
    return dir;
}

std::optional<sockaddr_un> socket_address() {
    const auto dir = private_runtime_dir();
    if (!dir) return std::nullopt;
    const std::string path = *dir + "/" + kSocketName;
    sockaddr_un addr {};
    if (path.size() >= sizeof(addr.sun_path)) return std::nullopt;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return addr;
}

bool peer_is_same_user(int fd) {
    ucred cred {};
    socklen_t len = sizeof(cred);
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
}

// A connection to the running copy: a listener of another user is no copy of ours.
int connect_to_instance() {
    const auto addr = socket_address();
    if (!addr) return -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof(*addr)) != 0 || !peer_is_same_user(fd)) {
        close(fd);
        return -1;
    }
    return fd;
}

// Only a socket of ours, left behind by a copy that has ended, is removed; anything else in
// its place stays, and no listener starts.
bool remove_stale_socket(const char* path) {
    struct stat st {};
    if (lstat(path, &st) != 0) return errno == ENOENT;
    if (!S_ISSOCK(st.st_mode) || st.st_uid != getuid()) return false;
    return unlink(path) == 0;
}

void serve(int listen_fd, const std::function<void()>& on_quit) {
    for (;;) {
        const int fd = accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        timeval limit {1, 0};  // a peer that says nothing must not hold the listener
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
        char buf[sizeof(kQuitRequest)] = {};
        const ssize_t n = recv(fd, buf, sizeof(buf) - 1, MSG_WAITALL);
        const bool asked = n == static_cast<ssize_t>(sizeof(kQuitRequest) - 1) &&
                           std::memcmp(buf, kQuitRequest, sizeof(kQuitRequest) - 1) == 0;
        const bool trusted = peer_is_same_user(fd);
        close(fd);
        if (asked && trusted) on_quit();
    }
}

}  // namespace

bool running_instance_found() {
    const int fd = connect_to_instance();
    if (fd < 0) return false;
    close(fd);
    return true;
}

bool post_quit_to_running_instance() {
    const int fd = connect_to_instance();
    if (fd < 0) return false;
    const ssize_t n = send(fd, kQuitRequest, sizeof(kQuitRequest) - 1, MSG_NOSIGNAL);
    close(fd);
    return n == static_cast<ssize_t>(sizeof(kQuitRequest) - 1);
}

void start_quit_listener(std::function<void()> on_quit) {
    if (running_instance_found()) return;  // another copy already answers
    const auto addr = socket_address();
    if (!addr) return;
    if (!remove_stale_socket(addr->sun_path)) return;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    const mode_t old_mask = umask(077);
    const int bound = bind(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof(*addr));
    umask(old_mask);
    if (bound != 0 || listen(fd, 4) != 0) {
        close(fd);
        return;
    }
    std::thread([fd, on_quit = std::move(on_quit)] { serve(fd, on_quit); }).detach();
}

}  // namespace ostrel
