#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>

#include "main/crash_hook.h"

namespace ostrel {
namespace {

using namespace std::chrono_literals;

[[noreturn]] void previous_hook() {
    std::fputs("previous hook\n", stderr);
    std::_Exit(3);
}

// The hook brings the tunnel down first, then hands over to the hook installed before it.
TEST(CrashHookDeathTest, BringsTheTunnelDownThenCallsThePreviousHook) {
    EXPECT_EXIT(
        {
            std::set_terminate(&previous_hook);
            set_crash_tunnel_down([] { std::fputs("tunnel down\n", stderr); }, 2s);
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

}  // namespace
}  // namespace ostrel
