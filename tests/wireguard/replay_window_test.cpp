/*
 * Feeds one replay window a fixed sequence of counters in which each verdict depends on the steps
 * before it.
 */
#include "wireguard/replay_window.h"

#include <gtest/gtest.h>

namespace ostrel::wg {
namespace {

using V = ReplayWindow::Verdict;

TEST(ReplayWindow, AcceptsEachCounterOnceWithinTheWindow) {
    struct Step {
        std::uint64_t counter;
        V verdict;
    };
    // After SIZE + 5 is accepted, counter 5 lies exactly SIZE behind and is still remembered,
    // while 4 is one too far.
    const Step steps[] = {
        {0, V::Fresh},
        {0, V::Duplicate},
        {5, V::Fresh},
        {3, V::Fresh},
        {3, V::Duplicate},
        {5, V::Duplicate},
        {ReplayWindow::SIZE + 5, V::Fresh},
        {5, V::Duplicate},  // at the far edge of the window, still remembered
        {6, V::Fresh},
        {4, V::OutOfWindow},
        {1'000'000, V::Fresh},
        {1'000'000 - ReplayWindow::SIZE, V::Fresh},
        {1'000'000 - ReplayWindow::SIZE - 1, V::OutOfWindow},
        {999'999, V::Fresh},
        {999'999, V::Duplicate},
    };
    ReplayWindow window;
    for (const Step& s : steps) {
        // check must leave the window unchanged, otherwise accept would report a fresh counter as
        // a duplicate.
        EXPECT_EQ(window.check(s.counter), s.verdict) << "check " << s.counter;
        EXPECT_EQ(window.accept(s.counter), s.verdict) << "accept " << s.counter;
    }
    // The same counter was a duplicate in the last step.
    window.reset();
    EXPECT_EQ(window.accept(999'999), V::Fresh);
}

}  // namespace
}  // namespace ostrel::wg
