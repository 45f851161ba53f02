#include "tunnel/embedded/pumps.h"

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tunnel/trace.h"

namespace ostrel {
namespace {

using Kind = wg::EngineOutput::Kind;
using Read = PacketIo::Kind;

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

}  // namespace

void TunnelFault::record(std::string text) {
    std::lock_guard lock(mutex_);
    if (!text_) text_ = std::move(text);
}

std::optional<std::string> TunnelFault::text() const {
    std::lock_guard lock(mutex_);
    return text_;
}

void outbound_pump(StopFlag stop, std::shared_ptr<TunDevice> adapter, std::shared_ptr<SharedEngine> engine,
                   std::shared_ptr<UdpSocket> socket, SharedFault fault) {
    auto packet = packet_buffer();
    auto datagram = packet_buffer();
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
        while (!stop->load()) {
            const PacketIo read = adapter->read_packet(packet);
            if (read.kind == Read::Failed) failure = read.error;
            if (read.kind == Read::Nothing || read.kind == Read::Failed) break;
            backoff.succeeded();
            if (read.kind == Read::Dropped) continue;
            const std::span<const std::uint8_t> got(packet.data(), read.length);
            const auto began = trace_start();
            if (began) note_echo_request(got);
            wg::EngineOutput out;
            {
                std::lock_guard lock(engine->mutex);
                out = engine->engine->encapsulate(got, datagram);
            }
            // The datagram lies in this thread's buffer: sent without the lock, so that the
            // inbound pump is not held up by the send's trip through the network stack.
            if (out.kind == Kind::WriteToNetwork) (void)socket->send(out.data);
            if (began) note_pump_timing(PumpDirection::Outbound, *began);
        }
    }
}

void inbound_pump(StopFlag stop, std::shared_ptr<UdpSocket> socket, std::shared_ptr<SharedEngine> engine,
                  std::shared_ptr<TunDevice> adapter, SharedFault fault) {
    auto received = packet_buffer();
    auto output = packet_buffer();
    auto drained = packet_buffer();
    Backoff backoff;
    while (!stop->load()) {
        const PacketIo got = socket->receive(received);
        if (got.kind == Read::Failed) {
            if (!backoff.failed()) give_up(stop, *adapter, *fault, "the connection to the relay failed: " + got.error);
            continue;
        }
        backoff.succeeded();
        if (got.kind != Read::Packet) continue;  // the read time-out, or a lost datagram
        const auto began = trace_start();
        wg::EngineOutput out;
        {
            std::lock_guard lock(engine->mutex);
            out = engine->engine->decapsulate(std::nullopt, std::span(received.data(), got.length), output);
            if (out.kind == Kind::WriteToNetwork) {
                (void)socket->send(out.data);
                // Everything the engine queued until the handshake completed leaves now.
                for (;;) {
                    const auto queued = engine->engine->decapsulate(std::nullopt, {}, drained);
                    if (queued.kind != Kind::WriteToNetwork) break;
                    (void)socket->send(queued.data);
                }
            } else if (to_tunnel(out) && began) {
                note_echo_reply(out.data);
            }
        }
        // Written without the lock, like the outbound send: the packet lies in this thread's buffer.
        if (to_tunnel(out)) (void)adapter->write_packet(out.data);
        if (began) note_pump_timing(PumpDirection::Inbound, *began);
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
