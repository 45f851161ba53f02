// Starting a copy of the program, and what a process knows of itself.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/process_runner.h"
#include "platform/self_process.h"
#include "windows/child.h"

namespace ostrel {
namespace {

using test::child_program;
using test::spawn_child_with_output_pipe;

TEST(SpawnDetached, StartsACopyWithTheVariableSetAndTheStandardStreamsInherited) {
    // The parent holds a different value, so "software" in the output shows that the variable
    // passed to the child wins over the inherited one.
    SetEnvironmentVariableW(L"OSTREL_RENDERER", L"opengl");
    Status<> started = ok_status();
    HANDLE read = spawn_child_with_output_pipe({"env", "OSTREL_RENDERER", "--flag", "two words"},
                                               {{"OSTREL_RENDERER", "software"}}, started);
    ASSERT_TRUE(started) << started.error();
    std::string out;
    char buffer[256];
    DWORD n = 0;
    while (ReadFile(read, buffer, sizeof(buffer), &n, nullptr) && n > 0) out.append(buffer, n);
    CloseHandle(read);
    // Later tests in this process, and the children they start, would otherwise still see the
    // variable.
    SetEnvironmentVariableW(L"OSTREL_RENDERER", nullptr);
    // The value comes first, then the remaining arguments; "two words" staying one field shows
    // that the space did not split it.
    EXPECT_EQ(out, "software|--flag|two words\n");
}

TEST(SpawnDetached, FailsWithTheSystemsText) {
    // The folder exists and only the file is missing, hence error 2 (file not found) and not 3
    // (path not found).
    auto started = spawn_detached(test::test_dir() + "\\no-such-program.exe", {}, {});
    ASSERT_FALSE(started);
    EXPECT_NE(started.error().find("(os error 2)"), std::string::npos) << started.error();
}

TEST(ProcessArguments, AreTheWideCommandLineAsUtf8) {
    // The narrow argv holds the ANSI code page's rendering: "✓" would arrive as "?".
    const std::vector<std::string> args = {"ünïcödé ✓", "two words", "", "Zürich"};
    std::vector<std::string> argv = {"process-args"};
    argv.insert(argv.end(), args.begin(), args.end());
    auto run = run_command(child_program(), argv);
    ASSERT_TRUE(run) << run.error();
    // Each argument is printed on its own line, so the empty one shows as the blank line before
    // "Zürich"; a dropped empty argument would remove it.
    EXPECT_EQ(run->out, "ünïcödé ✓\ntwo words\n\nZürich\n");
}

TEST(CurrentExecutablePath, NamesThisProgram) {
    auto path = current_executable_path();
    ASSERT_TRUE(path) << path.error();
    // Only the ending is compared, since the folder depends on where the tests were built.
    EXPECT_TRUE(path->ends_with("\\windows_platform_test.exe")) << *path;
}

}  // namespace
}  // namespace ostrel
