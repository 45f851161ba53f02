#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "main/quit_command.h"
#include "main/renderer.h"
#include "main/startup.h"
#include "platform/instance_quit.h"
#include "support/app_process.h"

namespace ostrel {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test::wait_exit;
using test::wait_until;

TEST(Renderer, OnlyCpuOrSoftwareExactlyChooseTheCpuRenderer) {
    const std::pair<std::optional<std::string>, bool> cases[] = {
        {std::nullopt, true}, {"cpu", false},      {"software", false}, {"CPU", true},
        {"Software", true},   {" software", true}, {"", true},          {"opengl", true},
    };
    for (const auto& [setting, gpu] : cases) EXPECT_EQ(gpu_renderer_chosen(setting), gpu) << setting.value_or("<none>");
}

// The CPU renderer draws on a render thread unless the environment already names a loop; the
// OpenGL renderer's loop is left to the toolkit.
TEST(Renderer, TheCpuRendererTakesTheThreadedLoopUnlessOneIsNamed) {
    using Text = std::optional<std::string>;
    const char* variable = "QSG_RENDER_LOOP";
    const auto read = [variable]() -> Text {
        const char* value = std::getenv(variable);
        return value ? Text(value) : std::nullopt;
    };
    const auto write = [variable](const Text& value) {
        value ? setenv(variable, value->c_str(), 1) : unsetenv(variable);
    };
    struct Case {
        bool gpu;
        Text named, loop;
    };
    const Case cases[] = {
        {false, std::nullopt, "threaded"}, {true, std::nullopt, std::nullopt},
        {false, "basic", "basic"},         {false, "", ""},
        {true, "basic", "basic"},
    };
    const Text kept = read();
    for (const auto& [gpu, named, loop] : cases) {
        write(named);
        select_renderer(gpu);
        EXPECT_EQ(read(), loop) << (gpu ? "OpenGL" : "CPU") << ", named " << named.value_or("<none>");
    }
    write(kept);
}

TEST(CommandLine, QuitAnywhereAmongTheArguments) {
    EXPECT_TRUE(quit_requested({"ostrel-desktop", "--quit"}));
    EXPECT_TRUE(quit_requested({"ostrel-desktop", "x", "--quit", "y"}));
    EXPECT_TRUE(quit_requested({"--quit"}));
    EXPECT_FALSE(quit_requested({"ostrel-desktop", "--QUIT", "-quit", "--quit=1"}));
}

// A process of the program under test, on the offscreen platform with its own runtime folder.
struct ProcessTest : ::testing::Test {
    const test::ScopedConfigHome program = test::isolated_program_folder("ostrel-startup");
    const fs::path& dir = program.folder();

    void SetUp() override {
        ASSERT_TRUE(program.made());
        unsetenv("OSTREL_RENDERER");
    }
    void TearDown() override { unsetenv("TMPDIR"); }

    static pid_t start(const std::vector<std::string>& argv) { return test::start_process(argv); }
};

TEST_F(ProcessTest, QuitWithNoRunningCopyEndsAtOnce) {
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(wait_exit(start({OSTREL_APP_PATH, "--quit"})), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 2s);
}

TEST_F(ProcessTest, QuitEndsARunningCopyWhichShutsDownCleanly) {
    const pid_t app = start({OSTREL_APP_PATH});
    ASSERT_TRUE(wait_until([] { return running_instance_found(); }, 20s));

    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(wait_exit(start({OSTREL_APP_PATH, "other", "--quit"})), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 10s);
    EXPECT_EQ(wait_exit(app), 0);
    // Nothing of the copy is left in the runtime folder.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "ostrel-desktop.quit")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "ostrel-desktop.quit.lock")));
}

// Two copies started at the same moment: the second never takes the first one's socket away.
// The first answers "--quit"; the second answers once the first has ended.
TEST_F(ProcessTest, TwoCopiesStartedTogetherBothAnswerQuitInTurn) {
    const pid_t copies[] = {start({OSTREL_APP_PATH}), start({OSTREL_APP_PATH})};
    ASSERT_TRUE(wait_until([&] { return running_instance_found(); }, 20s));
    std::this_thread::sleep_for(1s);  // both are up, one listening and one waiting
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(wait_until([&] { return running_instance_found(); }, 10s)) << "no copy answers";
        ASSERT_TRUE(post_quit_to_running_instance());
        pid_t ended = -1;
        ASSERT_TRUE(wait_until(
            [&] {
                for (const pid_t copy : copies) {
                    int status = 0;
                    if (copy > 0 && waitpid(copy, &status, WNOHANG) == copy) {
                        ended = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                        return true;
                    }
                }
                return false;
            },
            15s));
        EXPECT_EQ(ended, 0);
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "ostrel-desktop.quit")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "ostrel-desktop.quit.lock")));
}

TEST_F(ProcessTest, QuitSaysSoAndFailsWhenTheRunningCopyStays) {
    // A copy that takes the request and goes on running.
    start_quit_listener([] {});
    ASSERT_TRUE(wait_until([&] { return running_instance_found(); }, 5s));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run_quit_command(300ms), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Error: the running OstrelVPN was asked to quit but is still running after 300 ms\n");
    EXPECT_EQ(request_running_instance_quit(0ms), QuitOutcome::StillRunning);
    stop_quit_listener();
}

TEST_F(ProcessTest, QuitOutcomes) {
    EXPECT_EQ(request_running_instance_quit(QUIT_WAIT_LIMIT), QuitOutcome::NoneRunning);
    const pid_t app = start({OSTREL_APP_PATH});
    ASSERT_TRUE(wait_until([] { return running_instance_found(); }, 20s));
    EXPECT_EQ(request_running_instance_quit(QUIT_WAIT_LIMIT), QuitOutcome::Ended);
    EXPECT_EQ(wait_exit(app), 0);
}

// The HTTP library and the dozen libraries it brings are opened by the first call to the
// service, and the screens' components when a screen is first shown, not with the program: a
// start without a saved session (the sign-in screen) has neither libcurl nor the shapes module
// of the exit picker's badges mapped.
TEST_F(ProcessTest, StartWithoutASessionLoadsNoHttpLibraryNorOtherScreens) {
    const pid_t app = start({OSTREL_APP_PATH});
    ASSERT_TRUE(wait_until([] { return running_instance_found(); }, 20s));
    std::ifstream maps("/proc/" + std::to_string(app) + "/maps");
    const std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    EXPECT_NE(mapped.find("libQt6Quick"), std::string::npos);
    EXPECT_EQ(mapped.find("libcurl"), std::string::npos);
    EXPECT_EQ(mapped.find("libQt6QuickShapes"), std::string::npos);
    EXPECT_EQ(request_running_instance_quit(QUIT_WAIT_LIMIT), QuitOutcome::Ended);
    EXPECT_EQ(wait_exit(app), 0);
}

// A logout or a service stop sends SIGTERM, a terminal SIGINT: both take the quit path, so the
// copy shuts down in order (window hidden, tunnel down) and ends with status 0.
TEST_F(ProcessTest, QuitSignalsEndARunningCopyThroughItsQuitPath) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const pid_t app = start({OSTREL_APP_PATH});
        ASSERT_TRUE(wait_until([] { return running_instance_found(); }, 20s));
        const auto sent = std::chrono::steady_clock::now();
        ::kill(app, signal);
        EXPECT_EQ(wait_exit(app), 0) << "signal " << signal;
        std::cout << "signal " << signal << ": ended after "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent).count()
                  << " ms\n";
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "ostrel-desktop.quit"))) << "signal " << signal;
    }
}

// The elevated program refuses, at once and with the reason, settings that would make it run a
// wireguard.exe an ordinary user can replace or send the bearer token in the clear.
TEST_F(ProcessTest, UnsafeSettingsStopTheStartWithTheirReason) {
    struct Case {
        const char* name;
        const char* value;
        std::string error;
    };
    const Case cases[] = {
        {"OSTREL_API", "http://api.example.net",
         "Error: OSTREL_API must be an https URL (plain http only to this machine, whose traffic does not leave "
         "it): http://api.example.net"},
        {"OSTREL_WIREGUARD", "/tmp/wireguard.exe",
         "Error: OSTREL_WIREGUARD: /tmp/wireguard.exe is not in folders that only root can change (/tmp)"},
    };
    for (const auto& c : cases) {
        setenv(c.name, c.value, 1);
        const fs::path err = dir / "stderr";
        const pid_t app = fork();
        if (app == 0) {
            if (!freopen(err.c_str(), "w", stderr)) _exit(126);
            execl(OSTREL_APP_PATH, OSTREL_APP_PATH, static_cast<char*>(nullptr));
            _exit(127);
        }
        unsetenv(c.name);
        EXPECT_EQ(wait_exit(app), 1) << c.name;
        std::ifstream in(err);
        std::string line;
        std::getline(in, line);
        EXPECT_EQ(line, c.error);
        EXPECT_FALSE(fs::exists(dir / "ostrel-desktop.quit")) << "no window came up";
    }
}

// The runtime folder is open to others here, so the running copy listens in a private folder
// of its own (under TMPDIR) that the other user cannot enter.
TEST_F(ProcessTest, AnotherUserCannotQuitTheRunningCopy) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    chmod(dir.c_str(), 0755);
    const pid_t app = start({OSTREL_APP_PATH});
    const fs::path socket = dir / ("ostrel-" + std::to_string(getuid())) / "ostrel-desktop.quit";
    ASSERT_TRUE(wait_until([&] { return fs::exists(socket); }, 20s));
    EXPECT_FALSE(fs::exists(dir / "ostrel-desktop.quit"));
    const pid_t other = start({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                               OSTREL_APP_PATH, "--quit"});
    EXPECT_EQ(wait_exit(other), 0);
    EXPECT_EQ(waitpid(app, nullptr, WNOHANG), 0) << "the running copy must still run";
    EXPECT_EQ(wait_exit(start({OSTREL_APP_PATH, "--quit"})), 0);
    EXPECT_EQ(wait_exit(app), 0);
}

std::vector<std::string> read_lines(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A virtual X display of the test's own; its number, or -1.
struct VirtualDisplay {
    pid_t pid = -1;
    int number = -1;

    VirtualDisplay() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1024x768x24",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The server writes the number and its line end apart, and ends itself when the second
        // write finds the pipe closed: read up to the line end.
        std::string line;
        char c = 0;
        while (line.size() < 16 && read(fds[0], &c, 1) == 1 && c != '\n') line += c;
        close(fds[0]);
        if (c == '\n' && !line.empty()) number = std::atoi(line.c_str());
    }
    ~VirtualDisplay() { end(); }
    void end() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
};

// The X server going away under the running program (a logout, a crashed display) ends it: the
// tunnel is brought down, the process ends within a few seconds with status 1, and it leaves no
// quit socket behind. Toolkit and Xlib would end it through exit(), whose static destructors
// race the render thread and can hang the process for good.
TEST_F(ProcessTest, LosingTheDisplayBringsTheTunnelDownAndEnds) {
    if (geteuid() != 0) GTEST_SKIP() << "the stand-in of WireGuard must lie in folders only root can change";
    // The service path's stand-in records the tunnel-down: the facade runs it at every
    // tunnel-down while it is present.
    const fs::path tools = fs::path(OSTREL_APP_PATH).parent_path() / "lost-display-tools";
    fs::create_directories(tools);
    fs::permissions(tools, fs::perms(0755));
    const fs::path wireguard = tools / "wireguard.exe";
    std::ofstream(wireguard) << "#!/bin/sh\necho \"$*\" >> \"$OSTREL_TEST_WG_LOG\"\n";
    fs::permissions(wireguard, fs::perms(0755));
    const fs::path log = dir / "wireguard.log";
    setenv("OSTREL_WIREGUARD", wireguard.c_str(), 1);
    setenv("OSTREL_TEST_WG_LOG", log.c_str(), 1);

    for (const char* renderer : {"", "software"}) {
        SCOPED_TRACE(std::string("renderer ") + renderer);
        fs::remove(log);
        VirtualDisplay display;
        ASSERT_GE(display.number, 0) << "Xvfb did not start";
        setenv("DISPLAY", (":" + std::to_string(display.number)).c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        if (*renderer != 0) setenv("OSTREL_RENDERER", renderer, 1);
        const pid_t app = start({OSTREL_APP_PATH});
        unsetenv("OSTREL_RENDERER");
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ASSERT_TRUE(wait_until([] { return running_instance_found(); }, 20s));
        std::this_thread::sleep_for(500ms);  // the window drawn at least once

        const auto killed = std::chrono::steady_clock::now();
        display.end();
        int status = 0;
        const bool ended = wait_until([&] { return waitpid(app, &status, WNOHANG) != 0; }, 10s);
        const auto took = std::chrono::steady_clock::now() - killed;
        if (!ended) {
            kill(app, SIGKILL);
            waitpid(app, nullptr, 0);
        }
        ASSERT_TRUE(ended) << "still running 10 s after its display went away";
        std::cout << "renderer " << (*renderer ? renderer : "<default>") << ": ended "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                  << " ms after its display went away\n";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
        EXPECT_EQ(read_lines(log), std::vector<std::string>{"/uninstalltunnelservice ostrel"});
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "ostrel-desktop.quit")));
    }
    unsetenv("OSTREL_WIREGUARD");
    unsetenv("OSTREL_TEST_WG_LOG");
    unsetenv("DISPLAY");
    fs::remove_all(tools);
}

// A failed event loop starts one copy with the CPU renderer and the same arguments; the copy
// fails too, starts nothing, and reports the error with status 1.
TEST_F(ProcessTest, FailedStartRelaunchesOnceWithTheSoftwareRenderer) {
    const fs::path record = dir / "record";
    setenv("OSTREL_TEST_RECORD", record.c_str(), 1);
    EXPECT_EQ(wait_exit(start({OSTREL_FAILING_APP_PATH, "a", "b"})), 0);
    ASSERT_TRUE(wait_until([&] { return read_lines(record).size() >= 3; }, 30s));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(read_lines(record), (std::vector<std::string>{"start args=a b renderer=<none>",
                                                            "start args=a b renderer=software", "exit 1"}));
    unsetenv("OSTREL_TEST_RECORD");
}

TEST_F(ProcessTest, FailedStartWithTheRendererSetStartsNoCopy) {
    const fs::path record = dir / "record";
    setenv("OSTREL_TEST_RECORD", record.c_str(), 1);
    setenv("OSTREL_RENDERER", "cpu", 1);
    EXPECT_EQ(wait_exit(start({OSTREL_FAILING_APP_PATH})), 1);
    EXPECT_EQ(read_lines(record), (std::vector<std::string>{"start args= renderer=cpu", "exit 1"}));
    unsetenv("OSTREL_TEST_RECORD");
    unsetenv("OSTREL_RENDERER");
}

}  // namespace
}  // namespace ostrel
