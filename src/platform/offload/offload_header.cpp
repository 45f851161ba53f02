/*
 * Converts between the raw bytes in front of a TUN packet and OffloadHeader, with one table of
 * offsets serving both directions and no state kept. Decoding judges only the kind of
 * segmentation. Sizes and checksum positions pass through unchecked, so OffloadSplitter has to
 * hold them against the real packet before it uses them.
 */
#include "platform/offload/offload_header.h"

#include <cstring>

namespace ostrel {
namespace {

// Field offsets of the header.
constexpr std::size_t FLAGS = 0;
constexpr std::size_t GSO_TYPE = 1;
// From here on the fields are 16 bits wide and two bytes apart; the last, at 8, ends exactly at
// OFFLOAD_HEADER_SIZE.
constexpr std::size_t HDR_LEN = 2;
constexpr std::size_t GSO_SIZE = 4;
constexpr std::size_t CSUM_START = 6;
constexpr std::size_t CSUM_OFFSET = 8;

// Copied rather than cast, as `at` may not be aligned for a 16-bit read; nothing checks that `at`
// is at most 8.
std::uint16_t machine_word(std::span<const std::uint8_t, OFFLOAD_HEADER_SIZE> bytes, std::size_t at) {
    std::uint16_t value;
    std::memcpy(&value, bytes.data() + at, sizeof(value));
    return value;
}

void put_machine_word(std::array<std::uint8_t, OFFLOAD_HEADER_SIZE>& bytes, std::size_t at, std::uint16_t value) {
    std::memcpy(bytes.data() + at, &value, sizeof(value));
}

}  // namespace

OffloadHeader decode_offload_header(std::span<const std::uint8_t, OFFLOAD_HEADER_SIZE> bytes,
                                    EnabledSegmentation enabled) {
    using Segmentation = OffloadHeader::Segmentation;
    OffloadHeader header;
    // Other flag bits are ignored.
    header.needs_checksum = (bytes[FLAGS] & OFFLOAD_NEEDS_CHECKSUM) != 0;
    const std::uint8_t kind = bytes[GSO_TYPE];
    // The whole byte is compared: 4 with only tcp4 enabled becomes Unsupported, and
    // OffloadSplitter::start then refuses the packet.
    if (kind == OFFLOAD_GSO_NONE) {
        header.segmentation = Segmentation::None;
    } else if (kind == OFFLOAD_GSO_TCP4 && enabled.tcp4) {
        header.segmentation = Segmentation::Tcp4;
    } else if (kind == OFFLOAD_GSO_TCP6 && enabled.tcp6) {
        header.segmentation = Segmentation::Tcp6;
    } else {
        header.segmentation = Segmentation::Unsupported;
    }
    header.segment_size = machine_word(bytes, GSO_SIZE);
    header.checksum_start = machine_word(bytes, CSUM_START);
    header.checksum_offset = machine_word(bytes, CSUM_OFFSET);
    return header;
}

std::array<std::uint8_t, OFFLOAD_HEADER_SIZE> encode_offload_header(const OffloadHeader& header,
                                                                    std::uint16_t headers_length) {
    using Segmentation = OffloadHeader::Segmentation;
    std::array<std::uint8_t, OFFLOAD_HEADER_SIZE> bytes{};
    bytes[FLAGS] = header.needs_checksum ? OFFLOAD_NEEDS_CHECKSUM : 0;
    // Unsupported is written as OFFLOAD_GSO_NONE too.
    bytes[GSO_TYPE] = header.segmentation == Segmentation::Tcp4   ? OFFLOAD_GSO_TCP4
                      : header.segmentation == Segmentation::Tcp6 ? OFFLOAD_GSO_TCP6
                                                                  : OFFLOAD_GSO_NONE;
    // OffloadHeader has no such field, so the caller passes it: 40 for IPv4 and TCP headers
    // without options.
    put_machine_word(bytes, HDR_LEN, headers_length);
    put_machine_word(bytes, GSO_SIZE, header.segment_size);
    put_machine_word(bytes, CSUM_START, header.checksum_start);
    put_machine_word(bytes, CSUM_OFFSET, header.checksum_offset);
    return bytes;
}

}  // namespace ostrel
