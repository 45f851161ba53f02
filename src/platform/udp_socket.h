#pragma once
// A UDP socket connected to one peer.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "common/result.h"
#include "platform/ip_address.h"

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
    // One datagram; fails on the read time-out, on any error, and when the datagram did not fit.
    virtual Result<std::size_t> receive(std::span<std::uint8_t> buffer) = 0;
};

}  // namespace ostrel
