#pragma once
// The threads of a running embedded tunnel: two packet pumps, each with the cipher workers of
// its direction, and the engine's timer.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/tun_device.h"
#include "platform/udp_socket.h"
#include "tunnel/embedded/pipeline.h"
#include "wireguard/engine.h"

namespace ostrel {

inline constexpr std::chrono::milliseconds TIMER_TICK{250};
// A pump whose adapter or socket fails waits before it tries again, twice as long each time
// from the first pause; after FAULT_LIMIT failures in a row it gives the tunnel up.
inline constexpr std::chrono::milliseconds FIRST_BACKOFF{10};
inline constexpr int FAULT_LIMIT = 6;
// Packets of one direction in flight between its reader and the hand-on; the reader waits when
// all are taken.
inline constexpr std::size_t PIPELINE_SLOTS = 256;
// Packets the outbound pump reads from the adapter before the engine takes them all at once.
inline constexpr std::size_t READ_BATCH = 64;

struct PumpTuning {
    unsigned workers = 1;          // cipher workers of each direction; 0: the pump's own thread does it
    std::size_t io_batch = 1;      // datagrams per socket call; 1: one call each
    bool adapter_offload = true;   // the adapter's offloads, where the system has them
    bool udp_offload = false;      // the system's UDP offloads, where it has them (UdpSocket::use_offloads)
};
// Workers from the processors this process may use (none on two or fewer); batched socket
// calls with the system's UDP offloads.
PumpTuning default_pump_tuning();

// The one engine of a tunnel, behind the lock that every use of it takes. Only the cipher work
// of transport messages (wg::CryptoJob) runs without it.
struct SharedEngine {
    std::mutex mutex;
    std::unique_ptr<wg::Engine> engine;
};

using StopFlag = std::shared_ptr<std::atomic<bool>>;

// Why the pumps of a tunnel gave it up; the first reason recorded stays.
class TunnelFault {
public:
    void record(std::string text);
    std::optional<std::string> text() const;

private:
    mutable std::mutex mutex_;
    std::optional<std::string> text_;
};
using SharedFault = std::shared_ptr<TunnelFault>;

// Adapter to relay.
void outbound_pump(StopFlag stop, std::shared_ptr<TunDevice> adapter, std::shared_ptr<SharedEngine> engine,
                   std::shared_ptr<UdpSocket> socket, SharedFault fault, PumpTuning tuning);
// Relay to adapter.
void inbound_pump(StopFlag stop, std::shared_ptr<UdpSocket> socket, std::shared_ptr<SharedEngine> engine,
                  std::shared_ptr<TunDevice> adapter, SharedFault fault, PumpTuning tuning);
// Handshakes, keepalives and retries without traffic.
void timer_thread(StopFlag stop, std::shared_ptr<SharedEngine> engine, std::shared_ptr<UdpSocket> socket);

}  // namespace ostrel
