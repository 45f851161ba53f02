#pragma once
// One direction of the embedded tunnel's data path: the reader fills slots in order and lets the
// engine decide each packet's fate under its lock; a few workers do the cipher work of the
// packets at the same time, outside the lock; the slots are then handed on in the reader's order,
// so that the relay and the adapter see each packet where the reader saw it. Every buffer is
// allocated with the pipeline.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "tunnel/embedded/ordered_ring.h"
#include "tunnel/trace.h"
#include "wireguard/engine.h"

namespace ostrel {

inline constexpr std::size_t PACKET_BUFFER_SIZE = 1600;

struct PacketSlot {
    // What the reader read: a packet from the adapter, or a datagram from the relay.
    std::array<std::uint8_t, PACKET_BUFFER_SIZE> in{};
    std::size_t in_length = 0;
    // The engine's output, and what it decided; the job is the cipher work still to do on it.
    std::array<std::uint8_t, PACKET_BUFFER_SIZE> out{};
    wg::EngineOutput result;
    wg::CryptoJob job;
    // When the reader got it, while the statistics trace is on.
    std::optional<TraceClock::time_point> began;

    std::span<const std::uint8_t> input() const { return {in.data(), in_length}; }
};

class PacketPipeline {
public:
    using Slots = std::span<PacketSlot* const>;
    // Called with every run of processed slots, oldest first, on one worker at a time.
    using HandOn = std::function<void(Slots)>;

    // `workers` threads (at least one) start at once.
    PacketPipeline(std::size_t capacity, unsigned workers, HandOn hand_on);
    // Stops and joins the workers; slots not yet handed on are dropped.
    ~PacketPipeline();
    PacketPipeline(const PacketPipeline&) = delete;
    PacketPipeline& operator=(const PacketPipeline&) = delete;

    // The reader: up to `max` free slots, in order, waiting while all are in flight.
    Slots reserve(std::size_t max);
    // The reader: the first `count` reserved slots are filled and decided; the rest stay free.
    void publish(std::size_t count);

private:
    void work();
    Slots gather(OrderedRing::Run run, std::vector<PacketSlot*>& into);

    std::vector<PacketSlot> slots_;
    OrderedRing ring_;
    HandOn hand_on_;
    std::vector<PacketSlot*> reserved_;  // the reader's view of its reservation
    std::vector<PacketSlot*> draining_;  // the drainer's view of its run
    std::vector<std::thread> workers_;
};

}  // namespace ostrel
