// The ring's order and hand-off rules with real threads: workers that take uneven chunks and
// finish in a scrambled order, a reader that publishes in uneven batches, and a close while
// everyone waits.
#include "tunnel/embedded/ordered_ring.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

struct Shape {
    std::size_t capacity;
    unsigned workers;
};

TEST(OrderedRing, HandsOnEverySlotOnceInSequenceWhateverOrderTheWorkersFinishIn) {
    constexpr std::uint64_t SLOTS = 20000;
    for (const Shape shape : {Shape{1, 1}, Shape{3, 2}, Shape{16, 4}, Shape{256, 8}}) {
        SCOPED_TRACE(testing::Message() << "capacity " << shape.capacity << ", workers " << shape.workers);
        OrderedRing ring(shape.capacity, 4);
        std::vector<std::uint64_t> handed;  // only the drainer touches it
        std::atomic<std::uint64_t> released{0};
        std::atomic<int> drainers{0};
        std::atomic<bool> two_drainers{false};

        std::vector<std::thread> workers;
        for (unsigned w = 0; w < shape.workers; ++w) {
            workers.emplace_back([&, w] {
                std::minstd_rand random(w + 1);
                for (;;) {
                    const auto taken = ring.take(1 + random() % 6);
                    if (taken.count == 0) break;
                    // Some work takes a while, so that later slots overtake earlier ones.
                    if (random() % 8 == 0) std::this_thread::sleep_for(std::chrono::microseconds(random() % 200));
                    for (auto run = ring.complete(taken); run.count > 0; run = ring.handed_on(run)) {
                        if (drainers.fetch_add(1) != 0) two_drainers = true;
                        for (std::size_t i = 0; i < run.count; ++i) handed.push_back(run.first + i);
                        released += run.count;
                        drainers.fetch_sub(1);
                    }
                }
            });
        }

        std::minstd_rand random(7);
        std::uint64_t next = 0;
        while (next < SLOTS) {
            const auto run = ring.reserve(1 + random() % 16);
            ASSERT_EQ(run.first, next);
            ASSERT_GT(run.count, 0u);
            // Never more in flight than the ring holds.
            ASSERT_LE(run.first + run.count, released.load() + shape.capacity);
            // Sometimes fewer slots are filled than were reserved; the rest come again.
            const std::size_t filled = std::min<std::uint64_t>(1 + random() % run.count, SLOTS - next);
            ring.publish(filled);
            next += filled;
        }
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (released.load() < SLOTS && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
        ring.close();
        for (auto& worker : workers) worker.join();

        ASSERT_EQ(handed.size(), SLOTS);
        for (std::uint64_t i = 0; i < SLOTS; ++i) ASSERT_EQ(handed[i], i);
        EXPECT_FALSE(two_drainers.load());
    }
}

TEST(OrderedRing, CloseEndsEveryWaitAndNothingIsHandedOnAfterIt) {
    OrderedRing ring(2, 1);
    ASSERT_EQ(ring.reserve(2).count, 2u);
    ring.publish(2);

    std::atomic<bool> reader_done{false};
    std::thread reader([&] {
        EXPECT_EQ(ring.reserve(1).count, 0u);  // the ring is full until the close
        reader_done = true;
    });
    std::vector<std::uint64_t> taken;
    std::thread worker([&] {
        // One at a time; the third take waits.
        for (auto run = ring.take(1); run.count > 0; run = ring.take(1)) taken.push_back(run.first);
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(reader_done.load());
    ring.close();
    reader.join();
    worker.join();
    EXPECT_EQ(taken, (std::vector<std::uint64_t>{0, 1}));
    // A worker that finishes after the close drains nothing: its slots are dropped.
    EXPECT_EQ(ring.complete({0, 2}).count, 0u);
    EXPECT_EQ(ring.take(1).count, 0u);
}

}  // namespace
}  // namespace ostrel
