// Outside programs started by full path, their outputs and ends, under Windows.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/path_text.h"
#include "platform/os_error.h"
#include "platform/process_runner.h"
#include "windows/child.h"

namespace ostrel {
namespace {

using test::child_program;
using test::fresh_temp_dir;

TEST(RunCommand, PassesEveryArgumentThroughTheWindowsQuotingRules) {
    // Each entry stresses a different quoting case. "C:\Program Files\WireGuard\" has a space and
    // ends in a backslash: once quoted, that last backslash must be doubled, or it would escape
    // the closing quote and swallow the next argument.
    const std::vector<std::string> args = {
        "plain", "two words", "", "quote\"inside", "trailing\\", "back\\\\slash\\\"quote", "tab\there",
        "C:\\Program Files\\WireGuard\\", "\\\\server\\share", "ünïcödé ✓", "\"\"",
    };
    std::vector<std::string> argv = {"echo-args"};
    argv.insert(argv.end(), args.begin(), args.end());
    auto run = run_command(child_program(), argv);
    ASSERT_TRUE(run) << run.error();
    // One line per argument, so a dropped empty string or an argument split at its space changes
    // the text and fails the comparison.
    std::string expected;
    for (const auto& a : args) expected += a + "\n";
    EXPECT_EQ(run->out, expected);
    EXPECT_EQ(run->exit_code, 0);
}

TEST(RunCommand, CapturesBothOutputsAndTheExitCode) {
    // The last row covers the unsigned to signed step: Windows exit codes are 32-bit unsigned, and
    // 4294967295 (0xFFFFFFFF) read as a signed int is -1. The "\r\n" rows require line ends to
    // arrive unchanged.
    const struct {
        const char* out;
        const char* err;
        const char* code;
        int exit_code;
    } cases[] = {
        {"to output", "to error", "0", 0},
        {"", "Error: access denied\r\n", "1", 1},
        {"line\r\n", "", "3", 3},
        {"", "", "4294967295", -1},
    };
    for (const auto& c : cases) {
        auto run = run_command(child_program(), {"streams", c.out, c.err, c.code});
        ASSERT_TRUE(run) << run.error();
        EXPECT_EQ(run->out, c.out);
        EXPECT_EQ(run->err, c.err);
        EXPECT_EQ(run->exit_code, c.exit_code);
        EXPECT_EQ(run->succeeded(), c.exit_code == 0);
    }
}

TEST(RunCommand, DrainsBothOutputsAtOnce) {
    // Far more than a pipe buffer on each output: reading one after the other would hang.
    constexpr std::size_t BYTES = 1 << 20;
    auto run = run_command(child_program(), {"big", std::to_string(BYTES)});
    ASSERT_TRUE(run) << run.error();
    EXPECT_EQ(run->out.size(), BYTES);
    EXPECT_EQ(run->err.size(), BYTES);
}

TEST(RunCommand, ClosesTheChildsInput) {
    auto run = run_command(child_program(), {"stdin"});
    ASSERT_TRUE(run) << run.error();
    // The child has to meet end of file at once; an input left open could keep it waiting.
    EXPECT_EQ(run->out, "eof 0");
}

TEST(RunCommand, ReplacesInvalidUtf8) {
    auto run = run_command(child_program(), {"bytes"});
    ASSERT_TRUE(run) << run.error();
    // EF BF BD is U+FFFD, the replacement character, in UTF-8. The literal is split because
    // "\xBDb" would take the b as another hex digit.
    EXPECT_EQ(run->out, "a\xEF\xBF\xBD" "b");
}

TEST(RunCommand, GivesTheSystemsTextWhenAProgramCannotStart) {
    auto missing = run_command(test::test_dir() + "\\no-such-program.exe", {});
    ASSERT_FALSE(missing);
    // Comparing with os_error_text rather than fixed words keeps the test independent of the
    // system's display language.
    EXPECT_EQ(missing.error(), os_error_text(ERROR_FILE_NOT_FOUND));
}

TEST(RunCommand, NeverLooksABareNameUpInTheCurrentFolderOrTheSearchPath) {
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    SetCurrentDirectoryW(path_from_utf8(test::test_dir()).c_str());
    auto run = run_command("ostrel_test_child.exe", {"streams", "", "", "0"});
    auto bare = run_command("ostrel_test_child", {"streams", "", "", "0"});
    // The current folder belongs to the whole process, so it is put back before the assertions,
    // which return from the test when they fail.
    SetCurrentDirectoryW(previous);
    ASSERT_FALSE(run);
    ASSERT_FALSE(bare);
    EXPECT_EQ(run.error(), os_error_text(ERROR_FILE_NOT_FOUND));
}

TEST(RunCommand, ChildrenStartedAtOnceDoNotHoldEachOthersPipes) {
    // A child that runs until its window is closed; a second command must still end on its own.
    std::optional<Result<CommandOutput>> long_run;
    // run_command blocks until its child ends, hence the thread. long_run is read only after the
    // join.
    std::thread long_runner([&] { long_run = run_command(child_program(), {"window", "OstrelRunnerTest"}); });
    HWND window = nullptr;
    // Waits at most about 10 s (500 tries, 20 ms apart) for the window that shows the first child
    // is running.
    for (int i = 0; i < 500 && window == nullptr; ++i) {
        window = FindWindowW(nullptr, L"OstrelRunnerTest");
        if (window == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    auto quick = run_command(child_program(), {"streams", "quick", "", "0"});
    // Sampled before WM_CLOSE is posted, to prove that the quick command ended while the long one
    // was still alive.
    const bool long_child_still_running = FindWindowW(nullptr, L"OstrelRunnerTest") != nullptr;
    if (window != nullptr) PostMessageW(window, WM_CLOSE, 0, 0);
    // Joined ahead of every ASSERT: an early return would destroy a joinable thread and terminate
    // the test program.
    long_runner.join();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(quick) << quick.error();
    EXPECT_EQ(quick->out, "quick");
    EXPECT_TRUE(long_child_still_running);
    ASSERT_TRUE(long_run && *long_run);
    EXPECT_EQ((*long_run)->out, "ready\n");
}

TEST(RunCommand, ProgramPastItsDeadlineIsKilledWithItsChildren) {
    const auto pid_file = fresh_temp_dir("ostrel-hang") / "pid";
    const auto started = std::chrono::steady_clock::now();
    auto run = run_command(child_program(), {"hang", pid_file.string()}, std::chrono::milliseconds(1500));
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(run) << run.error();
    // A timeout is still a successful Result: timed_out carries the deadline, exit_code stays
    // empty, and output written before the kill is kept.
    EXPECT_EQ(run->timed_out, std::chrono::milliseconds(1500));
    EXPECT_FALSE(run->exit_code.has_value());
    EXPECT_EQ(run->out, "partial");
    EXPECT_LT(took, std::chrono::seconds(30));  // it returned at all: the grandchild held the pipes
    DWORD pid = 0;
    std::ifstream(pid_file) >> pid;
    // Zero means that no pid could be read from the file, so the check below would prove nothing.
    ASSERT_NE(pid, 0u);
    // The process it started went with it.
    HANDLE grandchild = OpenProcess(SYNCHRONIZE, FALSE, pid);
    // A null handle is accepted, as a process that is already gone can't be opened. Otherwise the
    // wait allows 5 s, since termination may complete a little later.
    if (grandchild != nullptr) {
        EXPECT_EQ(WaitForSingleObject(grandchild, 5000), WAIT_OBJECT_0);
        CloseHandle(grandchild);
    }
    EXPECT_EQ(deadline_text("netsh", std::chrono::seconds(10)), "netsh did not finish in 10 s");
}

TEST(RunCommand, FindsSystemProgramsInSystem32) {
    // "net" must start from System32 whatever it answers; Wine ships a "net".
    auto run = run_command("net", {"help"});
    // Only a failure to start gives an error here; the exit code is not checked.
    EXPECT_TRUE(run) << run.error();
}

}  // namespace
}  // namespace ostrel
