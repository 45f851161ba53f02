#pragma once
// Reading and writing the fields of an IPv4 or IPv6 packet that carries TCP, for the adapter's
// offloads: where its headers end and its pseudo-header's sum.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace ostrel {

inline constexpr std::uint8_t IP_PROTOCOL_TCP = 6;
inline constexpr std::size_t TCP_SEQUENCE_AT = 4;
inline constexpr std::size_t TCP_ACKNOWLEDGEMENT_AT = 8;
inline constexpr std::size_t TCP_FLAGS_AT = 13;
inline constexpr std::size_t TCP_CHECKSUM_AT = 16;
inline constexpr std::uint8_t TCP_FIN = 0x01, TCP_SYN = 0x02, TCP_RST = 0x04, TCP_PSH = 0x08, TCP_ACK = 0x10,
                              TCP_CWR = 0x80;

std::uint16_t read_be16(const std::uint8_t* p);
std::uint32_t read_be32(const std::uint8_t* p);
void write_be16(std::uint8_t* p, std::uint16_t v);
void write_be32(std::uint8_t* p, std::uint32_t v);

// Where the parts of a whole TCP packet lie: IPv4 (not a fragment) or IPv6 with TCP right after
// its fixed header, the length fields agreeing with the packet's length.
struct TcpPacketLayout {
    bool ipv4 = false;
    std::size_t ip_header_length = 0;
    std::size_t headers_length = 0;  // IP and TCP
};
std::optional<TcpPacketLayout> tcp_packet_layout(std::span<const std::uint8_t> packet);

// The sum of the pseudo-header's addresses and protocol, folded; the TCP length is added apart.
std::uint16_t tcp_address_sum(std::span<const std::uint8_t> packet, bool ipv4);

}  // namespace ostrel
