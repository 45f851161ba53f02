#pragma once
// The Linux UDP socket: batched calls with sendmmsg and recvmmsg, and UDP segmentation offload
// on both sides once asked for.

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/linux/fd.h"
#include "platform/linux/udp_offload.h"
#include "platform/udp_socket.h"

namespace ostrel {

class LinuxUdpSocket final : public UdpSocket {
public:
    // Takes the descriptor of a UDP socket over (it is closed with this object).
    explicit LinuxUdpSocket(Fd fd) : fd_(std::move(fd)) {}

    Status<> connect(const SocketAddress& peer) override;
    Status<> set_read_timeout(std::chrono::milliseconds timeout) override;
    Status<> send(std::span<const std::uint8_t> datagram) override;
    Status<> ignore_unreachable_reports() override { return ok_status(); }
    PacketIo receive(std::span<std::uint8_t> buffer) override;
    std::size_t receive_batch(std::span<const std::span<std::uint8_t>> buffers, std::span<PacketIo> results) override;
    std::size_t send_batch(std::span<const std::span<const std::uint8_t>> datagrams) override;
    void use_offloads() override;

    // Runs of datagrams still go out as segmented sends: the system has not refused one.
    bool segmenting() const { return segmenting_.load(std::memory_order_relaxed); }
    // Receives may hold several datagrams.
    bool coalescing() const { return reads_ != nullptr; }

private:
    // Sends the datagrams in order with sendmmsg, a run to a message while `segment` and the
    // system takes segmented sends; returns how many went.
    std::size_t send_messages(std::span<const std::span<const std::uint8_t>> datagrams, bool segment);
    std::size_t receive_coalesced(std::span<const std::span<std::uint8_t>> buffers, std::span<PacketIo> results);

    Fd fd_;
    std::atomic<bool> segmenting_{false};
    std::unique_ptr<udp_offload::CoalescedReads> reads_;  // set once receives may be coalesced
    std::mutex read_mutex_;                                // the reads' buffers, one reader at a time
};

}  // namespace ostrel
