// The embedded tunnel's packet flow. Its three threads (two pumps and the timer) share the engine
// behind one lock (SharedEngine::mutex); the cipher work runs outside it, on each pipeline's
// workers (or in the pump itself on a machine with few processors).
//
// Outbound, adapter to relay (outbound_pump):
//   1. The pump reads every waiting packet from the adapter into the slots of its pipeline.
//   2. Under the lock, encapsulate_all hands each to the engine, which gives it its session and
//      counter, or queues it for the handshake.
//   3. Without the lock, the workers seal the packets.
//   4. Without the lock, send_in_order sends the datagrams in the order they were read, in
//      batches.
// Inbound, relay to adapter (inbound_pump):
//   1. The pump receives a batch of datagrams from the socket.
//   2. Under the lock, decapsulate_all hands each to the engine. A handshake answer leaves on the
//      socket at once, still under the lock, and with it every packet the engine queued for that
//      handshake.
//   3. Without the lock, the workers open the transport messages.
//   4. Under the lock, deliver_in_order lets the engine take them in (replay window, counters)
//      in their order; then, without it, their packets go into the adapter in one call.
// Timers (timer_thread): every TIMER_TICK the engine's timer step runs under the lock, and what
// it sends leaves on the socket under the lock too.

#include "tunnel/embedded/pumps.h"

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/processors.h"
#include "tunnel/trace.h"

namespace ostrel {
namespace {

using Kind = wg::EngineOutput::Kind;
using Read = PacketIo::Kind;
using Slots = PacketPipeline::Slots;

// The most cipher workers of one direction: beyond this the hand-offs cost more than they gain.
constexpr unsigned MAX_WORKERS = 4;
// One worker of each direction for this many processors: the rest are left to the reads and
// writes of the pumps, the system's network stack and the programs that use the tunnel (with
// eight processors, two workers carried as much as four for less processor time).
constexpr unsigned PROCESSORS_PER_WORKER = 4;
// With this few processors, each pump does its own cipher work: the relay, the adapter's other
// side and the system need the processors more than the hand-offs to workers would return.
constexpr unsigned FEW_PROCESSORS = 2;
// Datagrams per batched socket call. Each send is a burst that reaches the relay at once (a
// segmented send even travels as one packet), and a relay's receive queue of the usual size
// holds some 70 to 90 full datagrams: small bursts leave it room for its own pauses. Against 32
// a call, 8 carried as much or more with no more drops at the relay.
constexpr std::size_t IO_BATCH = 8;

std::vector<std::uint8_t> packet_buffer() { return std::vector<std::uint8_t>(PACKET_BUFFER_SIZE); }

bool to_tunnel(const wg::EngineOutput& out) {
    return out.kind == Kind::WriteToTunnelV4 || out.kind == Kind::WriteToTunnelV6;
}

std::optional<TraceClock::time_point> trace_start() {
    if (!trace_enabled()) return std::nullopt;
    return TraceClock::now();
}

// A run of failures of one reader: each one waits twice as long as the one before, so that a
// device or socket that fails for good costs no CPU; a success ends the run.
class Backoff {
public:
    // Whether to try again (after the pause); false once the run is too long to hope for more.
    bool failed() {
        if (++failures_ >= FAULT_LIMIT) return false;
        std::this_thread::sleep_for(FIRST_BACKOFF * (1 << (failures_ - 1)));
        return true;
    }
    void succeeded() { failures_ = 0; }

private:
    int failures_ = 0;
};

// Records why the tunnel is given up and stops every thread of it; the wake ends the outbound
// pump's wait.
void give_up(const StopFlag& stop, TunDevice& adapter, TunnelFault& fault, std::string why) {
    fault.record(std::move(why));
    stop->store(true);
    adapter.wake();
}

// The outbound hand-on: the datagrams of a run, sealed by now, leave in their order, up to
// `batch` to a socket call. `datagrams` is the drainer's list, as long as the pipeline.
void send_in_order(Slots slots, UdpSocket& socket, std::size_t batch,
                   std::vector<std::span<const std::uint8_t>>& datagrams) {
    std::size_t waiting = 0;
    const auto flush = [&] {
        if (waiting > 0) (void)socket.send_batch(std::span(datagrams.data(), waiting));
        waiting = 0;
    };
    for (PacketSlot* slot : slots) {
        if (slot->result.kind != Kind::WriteToNetwork) continue;  // queued for the handshake, or refused
        datagrams[waiting++] = slot->result.data;
        if (waiting == batch) flush();
    }
    flush();
    for (PacketSlot* slot : slots) {
        if (slot->began) note_pump_timing(PumpDirection::Outbound, *slot->began);
    }
}

// The inbound hand-on: the engine takes the opened messages in (replay window, counters) in
// their order, under its lock; then their packets go into the adapter in that order, all in one
// call. `packets` is the drainer's list, as long as the pipeline.
void deliver_in_order(Slots slots, SharedEngine& engine, TunDevice& adapter,
                      std::vector<std::span<const std::uint8_t>>& packets) {
    {
        std::lock_guard lock(engine.mutex);
        for (PacketSlot* slot : slots) {
            if (slot->job.kind == wg::CryptoJob::Kind::Open) slot->result = engine.engine->finish_open(slot->job, slot->out);
            if (to_tunnel(slot->result) && slot->began) note_echo_reply(slot->result.data);
        }
    }
    // Written without the lock: each packet lies in its slot, which stays ours until we return.
    std::size_t count = 0;
    for (PacketSlot* slot : slots) {
        if (to_tunnel(slot->result)) packets[count++] = slot->result.data;
    }
    (void)adapter.write_packets(std::span(packets.data(), count));
    for (PacketSlot* slot : slots) {
        if (slot->began) note_pump_timing(PumpDirection::Inbound, *slot->began);
    }
}

// The outbound engine step of what the reader read, all under one lock; the sealing is left to
// the workers.
void encapsulate_all(SharedEngine& engine, Slots slots) {
    if (slots.empty()) return;
    std::lock_guard lock(engine.mutex);
    for (PacketSlot* slot : slots) slot->result = engine.engine->encapsulate_deferred(slot->input(), slot->out, slot->job);
}

// The inbound engine step of what the reader received, under one lock; transport messages are
// left to the workers to open. A handshake answer leaves at once, and with it everything that
// the engine queued until the handshake completed.
void decapsulate_all(SharedEngine& engine, UdpSocket& socket, Slots slots, std::span<std::uint8_t> drained) {
    if (slots.empty()) return;
    std::lock_guard lock(engine.mutex);
    for (PacketSlot* slot : slots) {
        slot->job.kind = wg::CryptoJob::Kind::None;
        slot->result = {};
        if (slot->in_length == 0) continue;  // lost on the way in
        slot->result = engine.engine->decapsulate_deferred(std::nullopt, slot->input(), slot->out, slot->job);
        if (slot->result.kind != Kind::WriteToNetwork) continue;
        (void)socket.send(slot->result.data);
        for (;;) {
            const auto queued = engine.engine->decapsulate(std::nullopt, {}, drained);
            if (queued.kind != Kind::WriteToNetwork) break;
            (void)socket.send(queued.data);
        }
        slot->result = {};  // handled
    }
}

}  // namespace

PumpTuning default_pump_tuning() {
    PumpTuning tuning;
    const unsigned processors = usable_processors();
    tuning.workers = processors <= FEW_PROCESSORS ? 0 : std::clamp(processors / PROCESSORS_PER_WORKER, 1u, MAX_WORKERS);
    tuning.io_batch = IO_BATCH;
    tuning.udp_offload = true;
    return tuning;
}

void TunnelFault::record(std::string text) {
    std::lock_guard lock(mutex_);
    if (!text_) text_ = std::move(text);
}

std::optional<std::string> TunnelFault::text() const {
    std::lock_guard lock(mutex_);
    return text_;
}

void outbound_pump(StopFlag stop, std::shared_ptr<TunDevice> adapter, std::shared_ptr<SharedEngine> engine,
                   std::shared_ptr<UdpSocket> socket, SharedFault fault, PumpTuning tuning) {
    const std::size_t batch = std::max<std::size_t>(tuning.io_batch, 1);
    std::vector<std::span<const std::uint8_t>> datagrams(PIPELINE_SLOTS);
    // Declared after what its workers use, so that they are joined before it goes.
    PacketPipeline pipeline(PIPELINE_SLOTS, tuning.workers,
                            [&](Slots slots) { send_in_order(slots, *socket, batch, datagrams); });
    Backoff backoff;
    std::optional<std::string> failure;
    while (!stop->load()) {
        if (failure && !backoff.failed()) {
            give_up(stop, *adapter, *fault, "the tunnel adapter failed: " + *failure);
            return;
        }
        failure.reset();
        const auto waited = adapter->wait_readable();
        if (waited == TunDevice::Wait::Failed) failure = waited.error;
        if (waited != TunDevice::Wait::Readable) continue;
        // Every waiting packet is read before the next wait; a dropped one does not end that.
        for (bool more = true; more && !stop->load();) {
            const Slots slots = pipeline.reserve(READ_BATCH);
            std::size_t filled = 0;
            while (filled < slots.size()) {
                PacketSlot& slot = *slots[filled];
                const PacketIo read = adapter->read_packet(slot.in);
                if (read.kind == Read::Failed) failure = read.error;
                if (read.kind == Read::Nothing || read.kind == Read::Failed) {
                    more = false;
                    break;
                }
                backoff.succeeded();
                if (read.kind == Read::Dropped) continue;
                slot.in_length = read.length;
                slot.began = trace_start();
                if (slot.began) note_echo_request(slot.input());
                ++filled;
            }
            encapsulate_all(*engine, slots.first(filled));
            pipeline.publish(filled);
        }
    }
}

void inbound_pump(StopFlag stop, std::shared_ptr<UdpSocket> socket, std::shared_ptr<SharedEngine> engine,
                  std::shared_ptr<TunDevice> adapter, SharedFault fault, PumpTuning tuning) {
    const std::size_t batch = std::max<std::size_t>(tuning.io_batch, 1);
    std::vector<std::span<const std::uint8_t>> packets(PIPELINE_SLOTS);
    PacketPipeline pipeline(PIPELINE_SLOTS, tuning.workers,
                            [&](Slots slots) { deliver_in_order(slots, *engine, *adapter, packets); });
    std::vector<std::span<std::uint8_t>> buffers(batch);
    std::vector<PacketIo> results(batch);
    auto drained = packet_buffer();
    Backoff backoff;
    while (!stop->load()) {
        const Slots slots = pipeline.reserve(batch);
        for (std::size_t i = 0; i < slots.size(); ++i) buffers[i] = slots[i]->in;
        const std::size_t got = socket->receive_batch(std::span(buffers).first(slots.size()), results);
        if (got > 0 && results[0].kind == Read::Failed) {
            if (!backoff.failed()) give_up(stop, *adapter, *fault, "the connection to the relay failed: " + results[0].error);
            continue;
        }
        backoff.succeeded();
        // Up to the last datagram received; one lost in between keeps its place, empty.
        std::size_t count = 0;
        for (std::size_t i = 0; i < got; ++i) {
            const bool packet = results[i].kind == Read::Packet;
            slots[i]->in_length = packet ? results[i].length : 0;
            slots[i]->began = packet ? trace_start() : std::nullopt;
            if (packet) count = i + 1;
        }
        decapsulate_all(*engine, *socket, slots.first(count), drained);
        pipeline.publish(count);
    }
}

void timer_thread(StopFlag stop, std::shared_ptr<SharedEngine> engine, std::shared_ptr<UdpSocket> socket) {
    auto output = packet_buffer();
    while (!stop->load()) {
        std::this_thread::sleep_for(TIMER_TICK);
        std::lock_guard lock(engine->mutex);
        const auto out = engine->engine->update_timers(output);
        if (out.kind == Kind::WriteToNetwork) (void)socket->send(out.data);
    }
}

}  // namespace ostrel
