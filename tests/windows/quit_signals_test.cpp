#include <windows.h>

#include <gtest/gtest.h>

#include <mutex>

#include "platform/quit_signals.h"
#include "platform/windows/console_events.h"

namespace ostrel {
namespace {

// Wine cannot raise a console control event (GenerateConsoleCtrlEvent fails there): the
// installed handler is called as the system would call it.
TEST(QuitSignals, ConsoleEventsRunTheQuitPath) {
    std::mutex mutex;
    int calls = 0;
    ASSERT_TRUE(route_quit_signals([&] {
        std::lock_guard lock(mutex);
        ++calls;
    }));
    EXPECT_FALSE(route_quit_signals([] {})) << "installed once";
    EXPECT_TRUE(win::on_console_event(CTRL_C_EVENT));
    EXPECT_TRUE(win::on_console_event(CTRL_BREAK_EVENT));
    EXPECT_FALSE(win::on_console_event(3));  // no event of the system's: left to the next handler
    std::lock_guard lock(mutex);
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace ostrel
