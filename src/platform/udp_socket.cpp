/*
 * Gives the batched calls a plain fallback built on the single receive and send, for sockets whose
 * system has no call for several datagrams.
 */
#include "platform/udp_socket.h"

namespace ostrel {

std::size_t UdpSocket::receive_batch(std::span<const std::span<std::uint8_t>> buffers, std::span<PacketIo> results) {
    if (buffers.empty() || results.empty()) return 0;
    results[0] = receive(buffers[0]);
    return 1;
}

std::size_t UdpSocket::send_batch(std::span<const std::span<const std::uint8_t>> datagrams) {
    std::size_t sent = 0;
    for (const auto& datagram : datagrams) sent += send(datagram) ? 1 : 0;
    return sent;
}

}  // namespace ostrel
