#pragma once
// UDP segmentation offload (Linux): one send carries a run of datagrams that the system cuts
// apart again on the way out, and one receive may give several datagrams of one sender that
// arrived together. This file holds the arithmetic of both and the receive side's buffers.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/packet_io.h"

namespace ostrel::udp_offload {

// The most datagrams one segmented send carries (the kernel takes at least this many).
inline constexpr std::size_t MAX_SEGMENTS = 64;
// The most bytes one segmented send carries: the longest UDP payload over IPv4 (IPv6 allows a
// little more).
inline constexpr std::size_t MAX_RUN_BYTES = 65507;

// How many datagrams from `first` on one segmented send can carry: datagrams as long as the
// first, the last of them possibly shorter, within MAX_SEGMENTS and MAX_RUN_BYTES. 1 where no
// run can start there (an empty datagram) or nothing can join it.
std::size_t run_length(std::span<const std::span<const std::uint8_t>> datagrams, std::size_t first);

// The receive side: reads that may each hold several datagrams of one length (the last possibly
// shorter), taken into buffers allocated once, and handed out one datagram to a caller's buffer.
// A read with more datagrams than the caller has buffers keeps the rest for the next call. Used
// by one reader at a time.
class CoalescedReads {
public:
    // Reads per system call; each has a buffer for the longest coalesced read.
    static constexpr std::size_t READS = 8;
    static constexpr std::size_t READ_BYTES = 65536;

    CoalescedReads();

    // Datagrams are waiting from an earlier read.
    bool pending() const { return next_ < count_; }
    // One recvmmsg into the read buffers with `flags`, in place of what was held: its result
    // (with errno set when negative). What it read is handed out by `deliver`.
    int read(int fd, int flags);
    // Hands out pending datagrams in their order, one to a buffer: a datagram longer than its
    // buffer is dropped. Returns how many results there are.
    std::size_t deliver(std::span<const std::span<std::uint8_t>> buffers, std::span<PacketIo> results);

private:
    struct Read {
        std::size_t length = 0;   // bytes read
        std::size_t segment = 0;  // length of each datagram in it (the last may be shorter)
        bool cut = false;         // longer than the buffer: lost
    };

    std::unique_ptr<std::uint8_t[]> storage_;
    Read reads_[READS];
    std::size_t count_ = 0;   // reads held
    std::size_t next_ = 0;    // the read handed out next
    std::size_t offset_ = 0;  // where its next datagram starts
};

}  // namespace ostrel::udp_offload
