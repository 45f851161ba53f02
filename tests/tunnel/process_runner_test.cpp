/*
 * Runs real programs such as sh, cat and printf through run_command and checks what comes back.
 * The result has two layers: ok() tells whether the program could be run, and the fields behind it
 * tell how it ended, so a non-zero exit code is still an ok result. A run cut off by its deadline
 * is ok too, but has no exit code.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/process_runner.h"

namespace ostrel {
namespace {

TEST(ProcessRunner, CapturesBothLargeOutputsAndTheExitCode) {
    // Both outputs far beyond a pipe's capacity: read one after the other, this would hang.
    const auto ran = run_command("sh", {"-c", "head -c 300000 /dev/zero | tr '\\0' a; "
                                              "head -c 300000 /dev/zero | tr '\\0' b >&2; "
                                              "head -c 300000 /dev/zero | tr '\\0' a; exit 3"});
    ASSERT_TRUE(ran.ok()) << ran.error();
    EXPECT_EQ(ran->exit_code, 3);
    EXPECT_EQ(ran->out, std::string(600000, 'a'));
    EXPECT_EQ(ran->err, std::string(300000, 'b'));
}

TEST(ProcessRunner, InputIsClosedAndOutputIsValidUtf8) {
    // Without arguments cat copies its input to the end, so it would wait here if that input were
    // left open.
    const auto cat = run_command("cat", {});
    ASSERT_TRUE(cat.ok());
    EXPECT_TRUE(cat->succeeded());
    EXPECT_EQ(cat->out, "");

    // Octal 377 is the byte 0xFF, which UTF-8 never contains, so it comes back as U+FFFD (EF BF
    // BD); 342 202 254 is a valid three-byte character and passes unchanged.
    const auto bytes = run_command("printf", {"a\\377b\\342\\202\\254"});
    ASSERT_TRUE(bytes.ok());
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // \xBD escape.
    EXPECT_EQ(bytes->out, "a\xEF\xBF\xBD" "b\xE2\x82\xAC");
}

TEST(ProcessRunner, ArgumentsReachTheProgramUnchanged) {
    // printf repeats its format for each argument left, so the bars show where one ends; a shell
    // in between would have expanded $(x).
    const auto ran = run_command("printf", {"%s|", "a b", "$(x)", "\"q\"", ";"});
    ASSERT_TRUE(ran.ok());
    EXPECT_EQ(ran->out, "a b|$(x)|\"q\"|;|");
}

TEST(ProcessRunner, MissingProgramFailsWithTheSystemText) {
    const auto ran = run_command("/nonexistent/ostrel-no-such-program", {});
    ASSERT_FALSE(ran.ok());
    EXPECT_EQ(ran.error(), "No such file or directory (os error 2)");
}

// Whether the process is gone (or only a zombie waiting for its new parent to reap it).
bool gone(pid_t pid) {
    for (int i = 0; i < 200; ++i) {
        // Signal 0 delivers nothing and just tests for the process; another errno, such as EPERM,
        // would mean it still exists.
        if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
        // A zombie still answers kill, so its state is read too: the third field, after the pid
        // and the name.
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string skip, state;
        if (stat >> skip >> skip >> state && state == "Z") return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(ProcessRunner, ProgramPastItsDeadlineIsKilledWithItsChildren) {
    // The path reaches the script as $0, which sh takes from the first argument after the script
    // text.
    const auto pid_file = std::filesystem::temp_directory_path() / ("ostrel-runner-" + std::to_string(::getpid()));
    // The child leaves a grandchild that holds both outputs open, and never ends itself.
    const auto ran = run_command("sh", {"-c", "sleep 1000 & echo $! > \"$0\"; echo partial; sleep 1000",
                                        pid_file.string()},
                                 std::chrono::milliseconds(300));
    ASSERT_TRUE(ran.ok()) << ran.error();
    EXPECT_EQ(ran->timed_out, std::chrono::milliseconds(300));
    EXPECT_FALSE(ran->exit_code.has_value());
    EXPECT_FALSE(ran->succeeded());
    EXPECT_EQ(ran->out, "partial\n");
    // Zero stays if the file is missing or empty, and must not reach kill, where pid 0 means the
    // caller's own process group.
    pid_t grandchild = 0;
    std::ifstream(pid_file) >> grandchild;
    std::filesystem::remove(pid_file);
    ASSERT_GT(grandchild, 0);
    EXPECT_TRUE(gone(grandchild));

    const auto quick = run_command("sh", {"-c", "exit 4"}, std::chrono::milliseconds(5000));
    ASSERT_TRUE(quick.ok());
    EXPECT_EQ(quick->exit_code, 4);
    EXPECT_FALSE(quick->timed_out.has_value());
}

TEST(ProcessRunner, DeadlineTexts) {
    struct Case {
        std::chrono::milliseconds deadline;
        const char* text;
    };
    for (const Case& c : {Case{std::chrono::seconds(10), "netsh did not finish in 10 s"},
                          Case{std::chrono::milliseconds(250), "netsh did not finish in 0.25 s"},
                          Case{std::chrono::milliseconds(1500), "netsh did not finish in 1.5 s"}}) {
        EXPECT_EQ(deadline_text("netsh", c.deadline), c.text);
    }
}

TEST(ProcessRunner, WindowsCommandShapes) {
    const auto session = run_command("net", {"session"});
    ASSERT_TRUE(session.ok());
    EXPECT_EQ(session->succeeded(), ::geteuid() == 0);

    const auto unknown = run_command("netsh", {"advfirewall", "reset"});
    ASSERT_TRUE(unknown.ok());
    EXPECT_EQ(unknown->exit_code, 1);
    EXPECT_NE(unknown->err.find("not supported"), std::string::npos);

    // An interface index that does not exist: nothing is run.
    const auto no_interface = run_command(
        "netsh", {"interface", "ipv4", "add", "route", "prefix=0.0.0.0/1", "interface=999999", "metric=1",
                  "store=active"});
    ASSERT_TRUE(no_interface.ok());
    EXPECT_EQ(no_interface->exit_code, 1);
    EXPECT_EQ(no_interface->err, "Element not found.\r\n");
}

}  // namespace
}  // namespace ostrel
