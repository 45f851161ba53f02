#pragma once
// The small header that goes before every packet read from or written to a TUN adapter opened
// with offloads (the virtio-net header's ten-byte form, in the machine's byte order): whether
// the packet still needs its checksum filled in, and whether it is one large TCP packet that
// stands for several of at most `segment_size` bytes of payload each.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace ostrel {

inline constexpr std::size_t OFFLOAD_HEADER_SIZE = 10;

// The header's own values.
inline constexpr std::uint8_t OFFLOAD_NEEDS_CHECKSUM = 1;
inline constexpr std::uint8_t OFFLOAD_GSO_NONE = 0;
inline constexpr std::uint8_t OFFLOAD_GSO_TCP4 = 1;
inline constexpr std::uint8_t OFFLOAD_GSO_TCP6 = 4;

struct OffloadHeader {
    enum class Segmentation {
        None,
        Tcp4,
        Tcp6,
        Unsupported,  // a kind that was not enabled on the device (UDP, ECN, unknown)
    };
    bool needs_checksum = false;
    Segmentation segmentation = Segmentation::None;
    std::uint16_t segment_size = 0;
    // Where the checksum's sum starts and where, from there, its field lies.
    std::uint16_t checksum_start = 0;
    std::uint16_t checksum_offset = 0;
};

// The segmentation kinds the device was asked for; any other in a header is Unsupported.
struct EnabledSegmentation {
    bool tcp4 = false;
    bool tcp6 = false;
};

// The header's length field is not read: the length of the headers is taken from the packet.
OffloadHeader decode_offload_header(std::span<const std::uint8_t, OFFLOAD_HEADER_SIZE> bytes,
                                    EnabledSegmentation enabled);

// The header's bytes for a packet written to the device; `headers_length` is its IP and TCP
// headers' length, for a packet to be segmented.
std::array<std::uint8_t, OFFLOAD_HEADER_SIZE> encode_offload_header(const OffloadHeader& header,
                                                                    std::uint16_t headers_length);

// The header of a packet written to the device as it is: no checksum to fill, no segmentation.
inline constexpr std::array<std::uint8_t, OFFLOAD_HEADER_SIZE> PLAIN_OFFLOAD_HEADER{};

}  // namespace ostrel
