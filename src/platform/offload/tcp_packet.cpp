/*
 * Finds where the headers of a raw TCP packet end, working inward from the IP version nibble
 * through the length and protocol fields to the TCP data offset, and gives nothing at the first
 * check that fails. The big-endian helpers go byte by byte, so a packet needs no alignment; they
 * check no bounds, which is left to their callers.
 */
#include "platform/offload/tcp_packet.h"

#include "platform/offload/internet_checksum.h"

namespace ostrel {
namespace {

constexpr std::size_t IPV4_MIN_HEADER = 20;
constexpr std::size_t IPV6_HEADER = 40;
constexpr std::size_t TCP_MIN_HEADER = 20;

}  // namespace

std::uint16_t read_be16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

std::uint32_t read_be32(const std::uint8_t* p) { return std::uint32_t{read_be16(p)} << 16 | read_be16(p + 2); }

void write_be16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v);
}

void write_be32(std::uint8_t* p, std::uint32_t v) {
    write_be16(p, static_cast<std::uint16_t>(v >> 16));
    write_be16(p + 2, static_cast<std::uint16_t>(v));
}

std::optional<TcpPacketLayout> tcp_packet_layout(std::span<const std::uint8_t> packet) {
    const std::uint8_t* p = packet.data();
    const std::size_t length = packet.size();
    TcpPacketLayout layout;
    if (length < IPV4_MIN_HEADER) return std::nullopt;
    if (p[0] >> 4 == 4) {
        layout.ipv4 = true;
        // The low nibble counts 32-bit words: 0x45 gives 5 * 4 = 20 bytes, 0x46 gives 24 with
        // options.
        layout.ip_header_length = std::size_t{p[0] & 0x0fu} * 4;
        if (layout.ip_header_length < IPV4_MIN_HEADER || read_be16(p + 2) != length || p[9] != IP_PROTOCOL_TCP) {
            return std::nullopt;
        }
        // The mask covers the more-fragments bit and the 13-bit offset, so a packet with only
        // don't-fragment set (0x4000) passes.
        if ((read_be16(p + 6) & 0x3fff) != 0) return std::nullopt;  // a fragment
    } else if (p[0] >> 4 == 6) {
        layout.ip_header_length = IPV6_HEADER;
        // No extension headers: TCP follows the fixed header.
        if (length < IPV6_HEADER || read_be16(p + 4) != length - IPV6_HEADER || p[6] != IP_PROTOCOL_TCP) {
            return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    if (length < layout.ip_header_length + TCP_MIN_HEADER) return std::nullopt;
    const std::size_t tcp_header_length = static_cast<std::size_t>(p[layout.ip_header_length + 12] >> 4) * 4;
    layout.headers_length = layout.ip_header_length + tcp_header_length;
    // Equal lengths pass: a segment without payload, such as a bare ACK, has a layout too.
    if (tcp_header_length < TCP_MIN_HEADER || layout.headers_length > length) return std::nullopt;
    return layout;
}

std::uint16_t tcp_address_sum(std::span<const std::uint8_t> packet, bool ipv4) {
    return InternetChecksum()
        .add(ipv4 ? packet.subspan(12, 8) : packet.subspan(8, 32))
        .add_word(IP_PROTOCOL_TCP)
        .sum();
}

}  // namespace ostrel
