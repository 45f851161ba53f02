// The crash path of a Windows process, through the test child program.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/process_runner.h"
#include "windows/child.h"

namespace ostrel {
namespace {

using test::child_program;

// Each way the process can die of a fault takes the crash path (the tunnel-down ran), then ends
// as Windows would have ended it: with the exception's code, or abort()'s status 3. (Wine's own
// dispatcher hangs on a stack overflow, with or without a filter: that way is checked on Windows.)
TEST(CrashHandlers, EveryFatalEndBringsTheTunnelDownAndKeepsItsCode) {
    const struct {
        const char* way;
        unsigned code;
    } cases[] = {
        {"access-violation", 0xC0000005u}, {"illegal-instruction", 0xC000001Du}, {"divide-by-zero", 0xC0000094u},
        {"exception", 0xE0001234u},        {"abort", 3u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        auto run = run_command(child_program(), {"crash", c.way});
        ASSERT_TRUE(run) << run.error();
        EXPECT_EQ(run->out, "tunnel down\n");
        EXPECT_EQ(run->exit_code, static_cast<int>(c.code));
    }
}

// The failing thread waits for the tunnel-down only within its bound, and a crash inside the
// crash path ends the process at once with that crash's code.
TEST(CrashHandlers, TheCrashPathIsBoundedAndRunsOnce) {
    for (const char* way : {"hang-in-crash-path", "crash-in-crash-path"}) {
        SCOPED_TRACE(way);
        const auto begin = std::chrono::steady_clock::now();
        auto run = run_command(child_program(), {"crash", way});
        const auto took = std::chrono::steady_clock::now() - begin;
        ASSERT_TRUE(run) << run.error();
        EXPECT_EQ(run->out, "");
        EXPECT_EQ(run->exit_code, static_cast<int>(0xC0000005u));
        EXPECT_LT(took, std::chrono::seconds(4));
    }
}

}  // namespace
}  // namespace ostrel
