#include "tunnel/embedded/pumps.h"

#include <optional>
#include <thread>
#include <vector>

#include "tunnel/trace.h"

namespace ostrel {
namespace {

using Kind = wg::EngineOutput::Kind;

std::vector<std::uint8_t> packet_buffer() { return std::vector<std::uint8_t>(PACKET_BUFFER_SIZE); }

bool to_tunnel(const wg::EngineOutput& out) {
    return out.kind == Kind::WriteToTunnelV4 || out.kind == Kind::WriteToTunnelV6;
}

std::optional<TraceClock::time_point> trace_start() {
    if (!trace_enabled()) return std::nullopt;
    return TraceClock::now();
}

}  // namespace

void outbound_pump(StopFlag stop, std::shared_ptr<TunDevice> adapter, std::shared_ptr<SharedEngine> engine,
                   std::shared_ptr<UdpSocket> socket) {
    auto packet = packet_buffer();
    auto datagram = packet_buffer();
    while (!stop->load()) {
        if (adapter->wait_readable() != TunDevice::Wait::Readable) continue;
        // Every waiting packet is read before the next wait.
        while (!stop->load()) {
            const std::size_t length = adapter->read_packet(packet);
            if (length == 0) break;
            const std::span<const std::uint8_t> read(packet.data(), length);
            const auto began = trace_start();
            if (began) note_echo_request(read);
            wg::EngineOutput out;
            {
                std::lock_guard lock(engine->mutex);
                out = engine->engine->encapsulate(read, datagram);
            }
            // The datagram lies in this thread's buffer: sent without the lock, so that the
            // inbound pump is not held up by the send's trip through the network stack.
            if (out.kind == Kind::WriteToNetwork) (void)socket->send(out.data);
            if (began) note_pump_timing(PumpDirection::Outbound, *began);
        }
    }
}

void inbound_pump(StopFlag stop, std::shared_ptr<UdpSocket> socket, std::shared_ptr<SharedEngine> engine,
                  std::shared_ptr<TunDevice> adapter) {
    auto received = packet_buffer();
    auto output = packet_buffer();
    auto drained = packet_buffer();
    while (!stop->load()) {
        const auto length = socket->receive(received);
        if (!length) continue;  // the read time-out, or an error: the next pass checks the stop flag
        const auto began = trace_start();
        wg::EngineOutput out;
        {
            std::lock_guard lock(engine->mutex);
            out = engine->engine->decapsulate(std::nullopt, std::span(received.data(), *length), output);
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
