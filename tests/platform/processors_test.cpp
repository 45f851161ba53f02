/*
 * Compares the processor count with the calling thread's scheduling mask, first as inherited and
 * then narrowed to a single processor.
 */
#include "platform/processors.h"

#include <sched.h>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(UsableProcessors, FollowTheAffinityNotTheMachine) {
    cpu_set_t before;
    ASSERT_EQ(::sched_getaffinity(0, sizeof(before), &before), 0);
    EXPECT_EQ(usable_processors(), static_cast<unsigned>(CPU_COUNT(&before)));

    int first = 0;
    while (!CPU_ISSET(first, &before)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof(one), &one), 0);
    EXPECT_EQ(usable_processors(), 1u);
    // Later tests on this thread would otherwise run pinned to one processor.
    ASSERT_EQ(::sched_setaffinity(0, sizeof(before), &before), 0);
}

}  // namespace
}  // namespace ostrel
