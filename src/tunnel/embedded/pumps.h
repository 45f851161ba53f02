#pragma once
// The threads of a running embedded tunnel: two packet pumps and the engine's timer.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>

#include "platform/tun_device.h"
#include "platform/udp_socket.h"
#include "wireguard/engine.h"

namespace ostrel {

inline constexpr std::size_t PACKET_BUFFER_SIZE = 1600;
inline constexpr std::chrono::milliseconds TIMER_TICK{250};

// The one engine of a tunnel, behind the lock that every use of it takes.
struct SharedEngine {
    std::mutex mutex;
    std::unique_ptr<wg::Engine> engine;
};

using StopFlag = std::shared_ptr<std::atomic<bool>>;

// Adapter to relay.
void outbound_pump(StopFlag stop, std::shared_ptr<TunDevice> adapter, std::shared_ptr<SharedEngine> engine,
                   std::shared_ptr<UdpSocket> socket);
// Relay to adapter.
void inbound_pump(StopFlag stop, std::shared_ptr<UdpSocket> socket, std::shared_ptr<SharedEngine> engine,
                  std::shared_ptr<TunDevice> adapter);
// Handshakes, keepalives and retries without traffic.
void timer_thread(StopFlag stop, std::shared_ptr<SharedEngine> engine, std::shared_ptr<UdpSocket> socket);

}  // namespace ostrel
