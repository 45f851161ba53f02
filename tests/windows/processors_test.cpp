/*
 * Pins the process to one processor and expects the count to drop to one, then restores the
 * original mask.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/processors.h"

namespace ostrel {
namespace {

TEST(UsableProcessors, FollowTheProcessAffinity) {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
    // Isolates the lowest set bit: for 0b1100, ~process + 1 ends in 0100, and the AND leaves
    // 0b0100.
    const DWORD_PTR lowest = process & (~process + 1);
    ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), lowest));
    EXPECT_EQ(usable_processors(), 1u);
    ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), process));
    EXPECT_GE(usable_processors(), 1u);
}

}  // namespace
}  // namespace ostrel
