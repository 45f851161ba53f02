#pragma once
// A UDP socket connected to one peer.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "common/result.h"
#include "platform/ip_address.h"
#include "platform/packet_io.h"

namespace ostrel {

class UdpSocket {
public:
    // Bound to any local address of the family ("[::]:0" or "0.0.0.0:0"); fails with the
    // system's error text.
    static Result<std::unique_ptr<UdpSocket>> bind_any(bool v6);
    virtual ~UdpSocket() = default;

    virtual Status<> connect(const SocketAddress& peer) = 0;
    virtual Status<> set_read_timeout(std::chrono::milliseconds timeout) = 0;
    // Safe to call from several threads at once.
    virtual Status<> send(std::span<const std::uint8_t> datagram) = 0;
    // Sets the socket up for the tunnel's read loop: on Windows the connection-reset report that
    // an ICMP "port unreachable" would leave on a UDP socket is switched off. Nothing elsewhere.
    virtual Status<> ignore_unreachable_reports() = 0;
    // One datagram. Nothing at the read time-out; Dropped for a datagram that did not fit the
    // buffer or an unreachable report from the peer's side; Failed for any other error.
    virtual PacketIo receive(std::span<std::uint8_t> buffer) = 0;

    // Up to buffers.size() datagrams in one call where the system offers one: waits for the
    // first as receive does, then takes only what is already waiting. results[i] tells what
    // buffers[i] got; returns how many results there are (at least one, when there are buffers).
    // Here: one receive.
    virtual std::size_t receive_batch(std::span<const std::span<std::uint8_t>> buffers, std::span<PacketIo> results);
    // Sends the datagrams in their order, in one call where the system offers one; a datagram
    // that cannot be sent is dropped and the rest still go. Returns how many went. Here: one send
    // each.
    virtual std::size_t send_batch(std::span<const std::span<const std::uint8_t>> datagrams);
    // Lets the batched calls use the system's UDP offloads where it has them: a run of datagrams
    // of one length leaves in one send, and datagrams that arrived together come in with one
    // receive. Call before the socket is used. Here: nothing.
    virtual void use_offloads() {}
};

}  // namespace ostrel
