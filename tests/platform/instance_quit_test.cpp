// The Linux stand-in of "--quit": the per-user socket lives only in a folder that is this user's
// alone, a listener of another user is no running copy, and nothing but our own socket is removed.
#include "platform/instance_quit.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* SOCKET_NAME = "ostrel-desktop.quit";

// A Unix socket bound at the path, not listening; -1 on failure.
int bound_socket(const fs::path& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof(addr.sun_path), "%s", path.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) return fd;
    close(fd);
    return -1;
}

class QuitSocket : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/ostrel-quit-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        fs::create_directory(run_dir());
        fs::create_directory(root_ / "tmp");
        fs::permissions(run_dir(), fs::perms(0700));
        fs::permissions(root_ / "tmp", fs::perms(0700));
        setenv("XDG_RUNTIME_DIR", run_dir().c_str(), 1);
        setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_RUNTIME_DIR");
        unsetenv("TMPDIR");
        fs::remove_all(root_);
    }

    fs::path run_dir() const { return root_ / "run"; }
    fs::path fallback_dir() const { return root_ / "tmp" / ("ostrel-" + std::to_string(getuid())); }

    // Starts a listener and asks it to quit; true when the request arrived.
    static bool listener_answers() {
        auto asked = std::make_shared<std::atomic<bool>>(false);
        start_quit_listener([asked] { asked->store(true); });
        if (!post_quit_to_running_instance()) return false;
        for (int i = 0; i < 250 && !asked->load(); ++i) std::this_thread::sleep_for(20ms);
        return asked->load();
    }

    static bool wait_until_found() {
        for (int i = 0; i < 250; ++i) {
            if (running_instance_found()) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    fs::path root_;
};

TEST_F(QuitSocket, TheRuntimeFolderIsUsedOnlyWhenItIsOursAlone) {
    const struct {
        const char* what;
        std::function<void()> make;
        bool used;
    } cases[] = {
        {"mode 0700", [] {}, true},
        {"mode 0755", [&] { fs::permissions(run_dir(), fs::perms(0755)); }, false},
        {"mode 0770", [&] { fs::permissions(run_dir(), fs::perms(0770)); }, false},
        {"mode 1777", [&] { ASSERT_EQ(chmod(run_dir().c_str(), 01777), 0); }, false},
        {"a link to a private folder",
         [&] {
             fs::rename(run_dir(), root_ / "real");
             fs::create_directory_symlink(root_ / "real", run_dir());
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(run_dir());
        fs::remove_all(root_ / "real");
        fs::remove_all(fallback_dir());
        fs::create_directory(run_dir());
        fs::permissions(run_dir(), fs::perms(0700));
        c.make();
        EXPECT_TRUE(listener_answers());
        EXPECT_EQ(fs::exists(fs::symlink_status(run_dir() / SOCKET_NAME)), c.used);
        EXPECT_EQ(fs::exists(fs::symlink_status(fallback_dir() / SOCKET_NAME)), !c.used);
    }
}

// A socket another user listens on, even in our own folder, is not a running copy: "--quit"
// sends it nothing.
TEST_F(QuitSocket, AListenerOfAnotherUserIsNoRunningCopy) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The listener's credentials are those at listen(): another user's.
        const int fd = bound_socket(run_dir() / SOCKET_NAME);
        if (fd < 0 || setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0 || listen(fd, 4) != 0) {
            _exit(1);
        }
        (void)!write(ready[1], "r", 1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    EXPECT_FALSE(running_instance_found());
    EXPECT_FALSE(post_quit_to_running_instance());
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

// What stands at the socket's name and is not a socket of ours is never removed.
TEST_F(QuitSocket, OnlyOurOwnLeftOverSocketIsRemoved) {
    const fs::path path = run_dir() / SOCKET_NAME;
    std::ofstream(path) << "not a socket";
    start_quit_listener([] {});
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
    EXPECT_FALSE(post_quit_to_running_instance());

    if (geteuid() == 0) {
        fs::remove(path);
        const int fd = bound_socket(path);
        ASSERT_GE(fd, 0);
        close(fd);
        ASSERT_EQ(lchown(path.c_str(), 65534, 65534), 0);
        start_quit_listener([] {});
        struct stat st {};
        ASSERT_EQ(lstat(path.c_str(), &st), 0) << "another user's socket was removed";
        EXPECT_EQ(st.st_uid, 65534u);
    }

    // A socket of ours that nobody listens on is left over from an ended copy: it is replaced.
    fs::remove(path);
    const int fd = bound_socket(path);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_TRUE(listener_answers());
}

// At its end the copy removes its socket and the lock beside it, but a socket that is no longer
// the one it made stays where it is.
TEST_F(QuitSocket, StopRemovesOnlyWhatIsStillOurs) {
    const fs::path path = run_dir() / SOCKET_NAME;
    const fs::path lock = run_dir() / (std::string(SOCKET_NAME) + ".lock");
    EXPECT_TRUE(listener_answers());
    EXPECT_TRUE(fs::exists(fs::symlink_status(lock)));
    stop_quit_listener();
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(lock)));
    EXPECT_FALSE(running_instance_found());

    EXPECT_TRUE(listener_answers());
    fs::remove(path);
    const int other = bound_socket(path);  // someone else's socket at the name now
    ASSERT_GE(other, 0);
    stop_quit_listener();
    EXPECT_TRUE(fs::is_socket(fs::symlink_status(path)));
    close(other);
}

// While a copy holds the lock, a second one does not listen and leaves the first one's socket
// alone; it takes over once the first has ended.
TEST_F(QuitSocket, ASecondCopyWaitsForTheFirstOne) {
    const fs::path path = run_dir() / SOCKET_NAME;
    const fs::path lock = run_dir() / (std::string(SOCKET_NAME) + ".lock");
    int ready[2];
    int finish[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(finish), 0);
    const pid_t first = fork();
    ASSERT_NE(first, -1);
    if (first == 0) {
        start_quit_listener([] {});
        (void)!write(ready[1], "r", 1);
        char byte = 0;
        (void)!read(finish[0], &byte, 1);
        stop_quit_listener();
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    struct stat before {};
    ASSERT_EQ(lstat(path.c_str(), &before), 0);

    auto asked = std::make_shared<std::atomic<bool>>(false);
    start_quit_listener([asked] { asked->store(true); });
    struct stat now {};
    ASSERT_EQ(lstat(path.c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, before.st_ino) << "the first copy's socket was replaced";

    (void)!write(finish[1], "f", 1);
    waitpid(first, nullptr, 0);
    ASSERT_TRUE(wait_until_found());
    ASSERT_TRUE(post_quit_to_running_instance());
    for (int i = 0; i < 250 && !asked->load(); ++i) std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(asked->load());
    stop_quit_listener();
    EXPECT_FALSE(fs::exists(fs::symlink_status(lock)));
    for (const int fd : {ready[0], ready[1], finish[0], finish[1]}) close(fd);
}

}  // namespace
}  // namespace ostrel
