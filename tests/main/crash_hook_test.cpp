#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <thread>

#include "common/fatal.h"
#include "main/crash_hook.h"
#include "support/crash_ways.h"

namespace ostrel {
namespace {

using namespace std::chrono_literals;

[[noreturn]] void previous_hook() {
    std::fputs("previous hook\n", stderr);
    std::_Exit(3);
}

void record_tunnel_down() { std::fputs("tunnel down\n", stderr); }

// The hook brings the tunnel down first, then hands over to the hook installed before it.
TEST(CrashHookDeathTest, BringsTheTunnelDownThenCallsThePreviousHook) {
    EXPECT_EXIT(
        {
            std::set_terminate(&previous_hook);
            set_crash_tunnel_down(record_tunnel_down, 2s);
            install_crash_hook();
            std::terminate();
        },
        ::testing::ExitedWithCode(3), "tunnel down\nprevious hook");
}

// A tunnel-down that never returns (its lock held by the crashing thread) cannot hang the hook.
TEST(CrashHookDeathTest, DoesNotWaitForeverForTheTunnel) {
    EXPECT_EXIT(
        {
            std::set_terminate(&previous_hook);
            set_crash_tunnel_down([] { std::this_thread::sleep_for(1h); }, 100ms);
            install_crash_hook();
            std::terminate();
        },
        ::testing::ExitedWithCode(3), "previous hook");
}

// A second fatal error while the hook runs goes straight to the previous hook.
TEST(CrashHookDeathTest, RunsTheTunnelDownOnlyOnce) {
    EXPECT_EXIT(
        {
            std::set_terminate(&previous_hook);
            set_crash_tunnel_down(
                [] {
                    std::fputs("tunnel down\n", stderr);
                    crash_hook();
                },
                2s);
            install_crash_hook();
            std::terminate();
        },
        ::testing::ExitedWithCode(3), "^tunnel down\nprevious hook\n$");
}

using test::recurse_without_end;
using test::overflow_stack_on_thread;
using test::write_through_null;
using test::divide_by_zero;

// A read past the end of a mapped empty file: a real bus error.
void read_past_mapped_file() {
    FILE* file = std::tmpfile();
    auto* mapped = static_cast<volatile char*>(mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fileno(file), 0));
    if (mapped == MAP_FAILED) return;
    (void)mapped[0];
}


struct CrashWay {
    const char* what;
    std::function<void()> crash;
    int signal;
    const char* output;
};

// Each way the process can die of a fault takes the crash path once, within the bound, and
// then ends as it would have: by the same signal.
TEST(CrashHookDeathTest, EveryFatalEndBringsTheTunnelDownAndKeepsItsSignal) {
    const CrashWay ways[] = {
        {"null write", write_through_null, SIGSEGV, "^tunnel down\n$"},
        {"stack overflow", [] { (void)recurse_without_end(0); }, SIGSEGV, "^tunnel down\n$"},
        {"fault on another thread", [] { std::thread(write_through_null).join(); }, SIGSEGV, "^tunnel down\n$"},
        {"stack overflow on a thread of ours", overflow_stack_on_thread, SIGSEGV, "^tunnel down\n$"},
        {"bus error", read_past_mapped_file, SIGBUS, "^tunnel down\n$"},
        {"illegal instruction", [] { __builtin_trap(); }, SIGILL, "^tunnel down\n$"},
        {"division by zero", divide_by_zero, SIGFPE, "^tunnel down\n$"},
        {"abort", [] { std::abort(); }, SIGABRT, "^tunnel down\n$"},
        {"broken invariant", [] { fatal_error("a broken invariant"); }, SIGABRT,
         "^fatal error: a broken invariant\ntunnel down\n$"},
        {"terminate", [] { std::terminate(); }, SIGABRT, "^tunnel down\nterminate called without an active exception\n$"},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        EXPECT_EXIT(
            {
                set_crash_tunnel_down(record_tunnel_down, 5s);
                install_crash_hook();
                way.crash();
                std::_Exit(0);
            },
            ::testing::KilledBySignal(way.signal), way.output);
    }
}

// The wait has its bound, and a crash inside the crash path ends the process at once with the
// signal of that second crash, without waiting out the bound.
TEST(CrashHookDeathTest, TheCrashPathIsBoundedAndRunsOnce) {
    struct Case {
        const char* what;
        void (*tunnel_down)();
        std::chrono::milliseconds limit;
        int signal;
        std::chrono::milliseconds at_least;
        std::chrono::milliseconds below;
    };
    const Case cases[] = {
        {"tunnel-down that never returns", [] { std::this_thread::sleep_for(1h); }, 300ms, SIGSEGV, 300ms, 3s},
        {"tunnel-down that crashes", [] { __builtin_trap(); }, 20s, SIGILL, 0ms, 3s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto begin = std::chrono::steady_clock::now();
        EXPECT_EXIT(
            {
                set_crash_tunnel_down(c.tunnel_down, c.limit);
                install_crash_hook();
                write_through_null();
            },
            ::testing::KilledBySignal(c.signal), "");
        const auto took = std::chrono::steady_clock::now() - begin;
        EXPECT_GE(took, c.at_least);
        EXPECT_LT(took, c.below);
    }
}

}  // namespace
}  // namespace ostrel
