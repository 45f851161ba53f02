#include <signal.h>

#include <gtest/gtest.h>

#include <latch>
#include <thread>

#include "platform/crash_handlers.h"

namespace ostrel {
namespace {

struct SeenStacks {
    stack_t before{};
    stack_t during{};
    stack_t after{};
};

// Made on the thread before its crash stack, so it ends after it: it sees what the thread's end
// left in place.
struct EndProbe {
    SeenStacks* seen = nullptr;
    ~EndProbe() {
        if (seen != nullptr) ::sigaltstack(nullptr, &seen->after);
    }
};

// Two threads alive at once each get a stack of their own, big enough for the crash path; each
// puts back at its end the stack it had before (a sanitizer's, which frees that one then: it
// must not find ours there, still in use or freed twice).
TEST(CrashStackTest, EachThreadHasItsOwnAndPutsBackTheOneBefore) {
    SeenStacks seen[2];
    std::latch both_ready{2};
    auto body = [&both_ready](SeenStacks* mine) {
        thread_local EndProbe probe;
        probe.seen = mine;
        ::sigaltstack(nullptr, &mine->before);
        prepare_thread_for_crashes();
        prepare_thread_for_crashes();
        ::sigaltstack(nullptr, &mine->during);
        both_ready.arrive_and_wait();
    };
    std::thread first(body, &seen[0]);
    std::thread second(body, &seen[1]);
    first.join();
    second.join();

    EXPECT_NE(seen[0].during.ss_sp, seen[1].during.ss_sp);
    for (const SeenStacks& s : seen) {
        EXPECT_EQ(s.during.ss_flags, 0);
        EXPECT_GE(s.during.ss_size, 64u * 1024);
        EXPECT_NE(s.during.ss_sp, s.before.ss_sp);
        EXPECT_EQ(s.after.ss_flags, s.before.ss_flags);
        if (!(s.before.ss_flags & SS_DISABLE)) {
            EXPECT_EQ(s.after.ss_sp, s.before.ss_sp);
            EXPECT_EQ(s.after.ss_size, s.before.ss_size);
        }
    }
}

}  // namespace
}  // namespace ostrel
