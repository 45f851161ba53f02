// Many packets of one peer through the cipher workers, both ways, with the real engine: each
// arrives once, in the order it was read, and the counters on the wire rise with that order.
#include "tunnel/embedded/pipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "wireguard/engine_pair.h"
#include "wireguard/protocol.h"

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using wg::test::Packet;
using Kind = wg::EngineOutput::Kind;

constexpr std::uint32_t PACKETS = 20000;
constexpr std::size_t SLOTS = 64;

// Packet `n`: an IPv4 packet of a length that varies with `n` (so that the sealing of some is
// slower than of the next), carrying `n` in its first payload bytes.
Packet numbered(std::uint32_t n) {
    Packet p = wg::test::ipv4_packet(60 + (n * 37) % 1360, 1);
    std::memcpy(&p[20], &n, sizeof(n));
    return p;
}

std::uint32_t number_of(std::span<const std::uint8_t> packet) {
    std::uint32_t n = 0;
    std::memcpy(&n, &packet[20], sizeof(n));
    return n;
}

std::uint64_t counter_of(const Packet& datagram) {
    std::uint64_t c = 0;
    for (int i = 7; i >= 0; --i) c = c << 8 | datagram[wg::transport::COUNTER + static_cast<std::size_t>(i)];
    return c;
}

// Two engines with a session: `a` initiated it, `b` answered. The parameter: how many workers
// (none: the reader does all the work itself).
class Connected : public testing::TestWithParam<unsigned> {
protected:
    void SetUp() override {
        a.start(b.public_key());
        b.start(a.public_key());
        const auto init = a.send(numbered(0));
        const auto reply = b.receive(init.data);
        const auto first = a.receive(reply.data);
        ASSERT_EQ(b.receive(first.data).kind, Kind::WriteToTunnelV4);
    }

    // Waits until `count` slots were handed on (at most 20 s, however busy the machine).
    void wait_for(std::size_t count) {
        std::unique_lock lock(mutex);
        handed_on.wait_for(lock, 20s, [&] { return handed >= count; });
    }
    void count_handed(std::size_t n) {
        std::lock_guard lock(mutex);
        handed += n;
        handed_on.notify_all();
    }

    wg::test::Clock clock;
    wg::test::Peer a{clock, 1};
    wg::test::Peer b{clock, 2};
    std::mutex engine_lock;  // the one lock of each engine's users, as in the pumps
    std::mutex mutex;
    std::condition_variable handed_on;
    std::size_t handed = 0;
};

TEST_P(Connected, SealedDatagramsLeaveInTheOrderTheirPacketsWereRead) {
    std::vector<Packet> wire;  // only the drainer touches it until the pipeline is gone
    {
        PacketPipeline pipeline(SLOTS, GetParam(), [&](PacketPipeline::Slots slots) {
            for (PacketSlot* slot : slots) {
                if (slot->result.kind == Kind::WriteToNetwork) wire.emplace_back(slot->result.data.begin(), slot->result.data.end());
            }
            count_handed(slots.size());
        });
        std::uint32_t next = 1;
        while (next <= PACKETS) {
            const auto slots = pipeline.reserve(1 + next % 23);
            std::size_t filled = 0;
            for (; filled < slots.size() && next <= PACKETS; ++filled, ++next) {
                const Packet p = numbered(next);
                std::memcpy(slots[filled]->in.data(), p.data(), p.size());
                slots[filled]->in_length = p.size();
            }
            {
                std::lock_guard lock(engine_lock);
                for (std::size_t i = 0; i < filled; ++i) {
                    PacketSlot& slot = *slots[i];
                    slot.result = a.engine->encapsulate_deferred(slot.input(), slot.out, slot.job);
                    ASSERT_EQ(slot.job.kind, wg::CryptoJob::Kind::Seal);
                }
            }
            pipeline.publish(filled);
        }
        wait_for(PACKETS);
    }
    ASSERT_EQ(wire.size(), PACKETS);
    for (std::uint32_t i = 0; i < PACKETS; ++i) {
        if (i > 0) {
            ASSERT_EQ(counter_of(wire[i]), counter_of(wire[i - 1]) + 1) << i;
        }
        const auto got = b.receive(wire[i]);
        ASSERT_EQ(got.kind, Kind::WriteToTunnelV4) << i;
        ASSERT_EQ(got.data, numbered(i + 1)) << i;
    }
}

TEST_P(Connected, OpenedPacketsReachTheAdapterInTheOrderTheirDatagramsCame) {
    // The peer's datagrams, with replays among them: one right behind its original (both are in
    // flight at once, so only the in-order finish can tell), one well inside the window, one
    // beyond it, and a forged copy ahead of its original. Inserted from the back, so that each
    // position counts in the original stream.
    std::vector<Packet> wire;
    for (std::uint32_t n = 1; n <= PACKETS; ++n) wire.push_back(a.send(numbered(n)).data);
    wire.insert(wire.begin() + 5001, wire[77]);
    Packet forged = wire[3000];
    forged.back() ^= 1;
    wire.insert(wire.begin() + 3000, forged);
    wire.insert(wire.begin() + 1501, wire[1000]);
    wire.insert(wire.begin() + 101, wire[100]);

    std::vector<std::uint32_t> delivered;
    std::vector<wg::EngineError> refused;
    {
        PacketPipeline pipeline(SLOTS, GetParam(), [&](PacketPipeline::Slots slots) {
            std::lock_guard lock(engine_lock);
            for (PacketSlot* slot : slots) {
                // A replay the window already knows is refused before it is opened.
                const bool opened = slot->job.kind == wg::CryptoJob::Kind::Open;
                const auto out = opened ? b.engine->finish_open(slot->job, slot->out) : slot->result;
                if (out.kind == Kind::WriteToTunnelV4) delivered.push_back(number_of(out.data));
                if (out.kind == Kind::Error) refused.push_back(out.error);
            }
            count_handed(slots.size());
        });
        std::size_t next = 0;
        while (next < wire.size()) {
            const auto slots = pipeline.reserve(1 + next % 29);
            std::size_t filled = 0;
            for (; filled < slots.size() && next < wire.size(); ++filled, ++next) {
                std::memcpy(slots[filled]->in.data(), wire[next].data(), wire[next].size());
                slots[filled]->in_length = wire[next].size();
            }
            {
                std::lock_guard lock(engine_lock);
                for (std::size_t i = 0; i < filled; ++i) {
                    PacketSlot& slot = *slots[i];
                    slot.result = b.engine->decapsulate_deferred(std::nullopt, slot.input(), slot.out, slot.job);
                }
            }
            pipeline.publish(filled);
        }
        wait_for(wire.size());
    }
    ASSERT_EQ(delivered.size(), PACKETS);
    for (std::uint32_t i = 0; i < PACKETS; ++i) ASSERT_EQ(delivered[i], i + 1);
    using E = wg::EngineError;
    EXPECT_EQ(refused, (std::vector<E>{E::DuplicateCounter, E::DuplicateCounter, E::InvalidAeadTag, E::InvalidCounter}));
}

INSTANTIATE_TEST_SUITE_P(Workers, Connected, testing::Values(0u, 6u));

// A stop while the ring is full and a hand-on is under way: the workers end without waiting
// for what is still in flight (the test would hang otherwise), and no slot is handed on twice.
TEST(PacketPipeline, EndsWithPacketsInFlight) {
    std::atomic<std::size_t> handed{0};
    std::size_t published = 0;
    {
        PacketPipeline pipeline(8, 4, [&](PacketPipeline::Slots slots) {
            std::this_thread::sleep_for(2ms);  // slow, so that the ring stays full
            handed += slots.size();
        });
        for (int round = 0; round < 20; ++round) {
            const std::size_t count = pipeline.reserve(8).size();
            pipeline.publish(count);
            published += count;
        }
    }
    EXPECT_GE(published, 8u);
    EXPECT_LE(handed.load(), published);
}

}  // namespace
}  // namespace ostrel
