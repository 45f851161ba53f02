#include "platform/instance_quit.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "common/thread_start.h"
#include "platform/linux/fd.h"

// A per-user local socket stands in for the window lookup: the running copy listens on it,
// "--quit" connects to it. Only a peer of the same user is obeyed. A lock file beside the socket
// says whose it is: only the copy that holds the lock listens, so a second copy started at the
// same moment never takes the first one's socket away; it waits for the lock and answers once
// the first has ended.
namespace ostrel {
namespace {

constexpr const char* kSocketName = "ostrel-desktop.quit";
constexpr const char* kLockSuffix = ".lock";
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
Fd connect_to_instance() {
    const auto addr = socket_address();
    if (!addr) return Fd();
    Fd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.valid()) return fd;
    const bool ours = connect(fd.get(), reinterpret_cast<const sockaddr*>(&*addr), sizeof(*addr)) == 0 &&
                      peer_is_same_user(fd.get());
    return ours ? std::move(fd) : Fd();
}

// Only a socket of ours, left behind by a copy that has ended, is removed; anything else in
// its place stays, and no listener starts.
bool remove_stale_socket(const char* path) {
    struct stat st {};
    if (lstat(path, &st) != 0) return errno == ENOENT;
    if (!S_ISSOCK(st.st_mode) || st.st_uid != getuid()) return false;
    return unlink(path) == 0;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The listener of this copy: what it made, so that it removes exactly that at the end.
struct Listener {
    std::string socket_path;
    std::string lock_path;
    Fd lock_fd;
    Fd listen_fd;
    struct stat socket_file {};
};

std::mutex listener_mutex;
std::shared_ptr<Listener> current_listener;

// Takes the lock file beside the socket; none when another copy holds it (and `wait` is false)
// or it cannot be made. A lock file removed by its ending holder while this one waited is no lock:
// the lock is taken again on the file that stands at the name.
Fd take_lock(const std::string& path, bool wait) {
    for (;;) {
        Fd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd.valid()) return fd;
        int locked = 0;
        do locked = ::flock(fd.get(), wait ? LOCK_EX : LOCK_EX | LOCK_NB);
        while (locked != 0 && errno == EINTR);
        struct stat held {};
        struct stat named {};
        if (locked != 0 || ::fstat(fd.get(), &held) != 0 || held.st_uid != getuid() || !S_ISREG(held.st_mode)) {
            return Fd();
        }
        if (::lstat(path.c_str(), &named) == 0 && same_file(held, named)) return fd;
    }
}

// Removes the socket and the lock file, each only while it is still the one this copy made.
void remove_listener_files(Listener& listener) {
    struct stat st {};
    if (listener.listen_fd.valid() && ::lstat(listener.socket_path.c_str(), &st) == 0 &&
        same_file(st, listener.socket_file)) {
        ::unlink(listener.socket_path.c_str());
    }
    struct stat held {};
    if (::fstat(listener.lock_fd.get(), &held) == 0 && ::lstat(listener.lock_path.c_str(), &st) == 0 &&
        same_file(st, held)) {
        ::unlink(listener.lock_path.c_str());
    }
    listener.lock_fd.reset();  // the lock goes with it
}

// With the lock held, a socket at the name is one an ended copy left: it is replaced.
bool start_listening(Listener& listener, const sockaddr_un& addr) {
    if (!remove_stale_socket(addr.sun_path)) return false;
    Fd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.valid()) return false;
    const mode_t old_mask = umask(077);
    const int bound = bind(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof(addr));
    umask(old_mask);
    if (bound != 0 || ::lstat(addr.sun_path, &listener.socket_file) != 0 || listen(fd.get(), 4) != 0) return false;
    listener.listen_fd = std::move(fd);
    return true;
}

void serve(int listen_fd, const std::function<void()>& on_quit) {
    for (;;) {
        Fd fd(accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC));
        if (!fd.valid()) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // also the end: stop_quit_listener shuts the socket down
        }
        timeval limit {1, 0};  // a peer that says nothing must not hold the listener
        setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
        char buf[sizeof(kQuitRequest)] = {};
        const ssize_t n = recv(fd.get(), buf, sizeof(buf) - 1, MSG_WAITALL);
        const bool asked = n == static_cast<ssize_t>(sizeof(kQuitRequest) - 1) &&
                           std::memcmp(buf, kQuitRequest, sizeof(kQuitRequest) - 1) == 0;
        const bool trusted = peer_is_same_user(fd.get());
        fd.reset();
        if (asked && trusted) on_quit();
    }
}

// Listens once the lock is held; false (the lock given back) when the name is taken by
// something that is not ours.
bool listen_with_lock(const std::shared_ptr<Listener>& listener, const sockaddr_un& addr, Fd lock_fd) {
    if (!lock_fd.valid()) return false;
    std::lock_guard guard(listener_mutex);
    if (current_listener != listener) return false;  // stopped while it waited
    listener->lock_fd = std::move(lock_fd);
    if (!start_listening(*listener, addr)) {
        remove_listener_files(*listener);
        current_listener.reset();
        return false;
    }
    return true;
}

}  // namespace

bool running_instance_found() { return connect_to_instance().valid(); }

bool post_quit_to_running_instance() {
    const Fd fd = connect_to_instance();
    if (!fd.valid()) return false;
    const ssize_t n = send(fd.get(), kQuitRequest, sizeof(kQuitRequest) - 1, MSG_NOSIGNAL);
    return n == static_cast<ssize_t>(sizeof(kQuitRequest) - 1);
}

void start_quit_listener(std::function<void()> on_quit) {
    const auto addr = socket_address();
    if (!addr) return;
    auto listener = std::make_shared<Listener>();
    listener->socket_path = addr->sun_path;
    listener->lock_path = listener->socket_path + kLockSuffix;
    {
        std::lock_guard guard(listener_mutex);
        current_listener = listener;
    }
    // The usual case, one copy, listens before this returns; a second copy waits for the lock.
    if (Fd lock_fd = take_lock(listener->lock_path, false); lock_fd.valid()) {
        if (!listen_with_lock(listener, *addr, std::move(lock_fd))) return;
        start_thread([listener, on_quit = std::move(on_quit)] { serve(listener->listen_fd.get(), on_quit); }).detach();
        return;
    }
    start_thread([listener, addr = *addr, on_quit = std::move(on_quit)] {
        if (!listen_with_lock(listener, addr, take_lock(listener->lock_path, true))) return;
        serve(listener->listen_fd.get(), on_quit);
    }).detach();
}

void stop_quit_listener() {
    std::lock_guard guard(listener_mutex);
    if (!current_listener) return;
    const auto listener = std::exchange(current_listener, nullptr);
    if (!listener->lock_fd.valid() || !listener->listen_fd.valid()) return;  // a waiter finds itself stopped
    remove_listener_files(*listener);
    ::shutdown(listener->listen_fd.get(), SHUT_RDWR);  // ends the accept loop
}

}  // namespace ostrel
