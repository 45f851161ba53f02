#include "platform/offload/offload_splitter.h"

#include <algorithm>
#include <cstring>

#include "platform/offload/internet_checksum.h"
#include "platform/offload/tcp_packet.h"

namespace ostrel {
namespace {

constexpr std::size_t IPV6_HEADER = 40;

// Fills in a checksum the sender left partial: its field holds the pseudo-header's sum, and the
// sum runs from `start` to the end. A result of zero is sent as 0xffff, its other form, because
// zero means "no checksum" to UDP.
bool complete_checksum(std::span<std::uint8_t> packet, std::size_t start, std::size_t offset) {
    if (start > packet.size() || offset > packet.size() - start || packet.size() - start - offset < 2) return false;
    const std::uint16_t value = InternetChecksum().add(packet.subspan(start)).finish();
    write_be16(packet.data() + start + offset, value == 0 ? 0xffff : value);
    return true;
}

}  // namespace

bool OffloadSplitter::start(const OffloadHeader& header, std::span<std::uint8_t> packet) {
    using Segmentation = OffloadHeader::Segmentation;
    count_ = next_ = 0;
    packet_ = packet;
    segmented_ = false;
    if (header.segmentation == Segmentation::Unsupported || packet.empty()) return false;
    if (header.segmentation != Segmentation::None) return start_segmentation(header);
    if (header.needs_checksum && !complete_checksum(packet, header.checksum_start, header.checksum_offset)) {
        return false;
    }
    count_ = 1;
    return true;
}

// Checks the packet's IP and TCP headers against the offload header, and keeps what every
// segment needs.
bool OffloadSplitter::start_segmentation(const OffloadHeader& header) {
    const auto layout = tcp_packet_layout(packet_);
    if (!layout || layout->ipv4 != (header.segmentation == OffloadHeader::Segmentation::Tcp4)) return false;
    if (!header.needs_checksum || header.checksum_start != layout->ip_header_length ||
        header.checksum_offset != TCP_CHECKSUM_AT) {
        return false;
    }
    if (layout->headers_length == packet_.size() || header.segment_size == 0) return false;  // no payload
    ipv4_ = layout->ipv4;
    ip_header_length_ = layout->ip_header_length;
    headers_length_ = layout->headers_length;
    segment_size_ = header.segment_size;
    address_sum_ = tcp_address_sum(packet_, ipv4_);
    count_ = (packet_.size() - headers_length_ + segment_size_ - 1) / segment_size_;
    segmented_ = true;
    return true;
}

std::optional<std::size_t> OffloadSplitter::take(std::span<std::uint8_t> out) {
    if (!pending()) return std::nullopt;
    const std::size_t index = next_++;
    if (!segmented_) {
        if (packet_.size() > out.size()) return std::nullopt;
        std::memcpy(out.data(), packet_.data(), packet_.size());
        return packet_.size();
    }
    const std::size_t payload_length =
        std::min(segment_size_, packet_.size() - headers_length_ - index * segment_size_);
    if (headers_length_ + payload_length > out.size()) {
        next_ = count_;
        return std::nullopt;
    }
    return write_segment(index, payload_length, out);
}

std::size_t OffloadSplitter::write_segment(std::size_t index, std::size_t payload_length,
                                           std::span<std::uint8_t> out) const {
    const std::size_t length = headers_length_ + payload_length;
    std::uint8_t* o = out.data();
    std::memcpy(o, packet_.data(), headers_length_);
    std::memcpy(o + headers_length_, packet_.data() + headers_length_ + index * segment_size_, payload_length);

    if (ipv4_) {
        write_be16(o + 2, static_cast<std::uint16_t>(length));
        write_be16(o + 4, static_cast<std::uint16_t>(read_be16(o + 4) + index));
        write_be16(o + 10, 0);
        write_be16(o + 10, InternetChecksum().add(out.first(ip_header_length_)).finish());
    } else {
        write_be16(o + 4, static_cast<std::uint16_t>(length - IPV6_HEADER));
    }

    std::uint8_t* tcp = o + ip_header_length_;
    write_be32(tcp + TCP_SEQUENCE_AT, static_cast<std::uint32_t>(read_be32(tcp + TCP_SEQUENCE_AT) + index * segment_size_));
    // FIN and PSH end the data, so only the last segment keeps them; CWR answers a congestion
    // signal once, so only the first does.
    if (index + 1 < count_) tcp[TCP_FLAGS_AT] &= static_cast<std::uint8_t>(~(TCP_FIN | TCP_PSH));
    if (index > 0) tcp[TCP_FLAGS_AT] &= static_cast<std::uint8_t>(~TCP_CWR);
    const std::size_t tcp_length = length - ip_header_length_;
    write_be16(tcp + TCP_CHECKSUM_AT, 0);
    InternetChecksum sum;
    sum.add_word(address_sum_).add_word(static_cast<std::uint16_t>(tcp_length)).add(out.subspan(ip_header_length_, tcp_length));
    write_be16(tcp + TCP_CHECKSUM_AT, sum.finish());
    return length;
}

}  // namespace ostrel
