#pragma once
// Turns one packet read from an offloading TUN adapter into the packets that would have gone on
// the wire: a large TCP packet is cut into segments of at most the header's segment size, each
// with its own IPv4 or IPv6 and TCP header (lengths, IPv4 id, sequence number, flags, full
// checksums); a packet whose checksum was left partial gets it completed. The segments are
// written into the caller's buffers one by one, so nothing is allocated per packet. The input
// comes from the kernel, yet it is checked like any outside input: anything malformed is
// refused whole, and nothing is read outside it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/offload/offload_header.h"

namespace ostrel {

class OffloadSplitter {
public:
    // Takes a packet and its header; false (and nothing to take) when it is malformed. The
    // packet's bytes must stay as they are until its last piece was taken; a partial checksum
    // is completed in them.
    bool start(const OffloadHeader& header, std::span<std::uint8_t> packet);
    // Whether a piece of the packet is still to be taken.
    bool pending() const { return next_ < count_; }
    // Writes the next piece into `out`: its length, or none when it does not fit there (the
    // rest of the packet is then dropped).
    std::optional<std::size_t> take(std::span<std::uint8_t> out);

private:
    bool start_segmentation(const OffloadHeader& header);
    std::size_t write_segment(std::size_t index, std::size_t payload_length, std::span<std::uint8_t> out) const;

    std::span<std::uint8_t> packet_;
    bool segmented_ = false;
    bool ipv4_ = false;
    std::size_t ip_header_length_ = 0;
    std::size_t headers_length_ = 0;  // IP and TCP
    std::size_t segment_size_ = 0;
    std::uint16_t address_sum_ = 0;   // the pseudo-header's addresses and protocol, folded
    std::size_t count_ = 0;
    std::size_t next_ = 0;
};

}  // namespace ostrel
