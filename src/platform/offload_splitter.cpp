/*
 * Cuts one large TCP packet into segments with headers and checksums of their own, or hands an
 * ordinary packet through once its checksum is complete. `start` comes first: it checks the packet
 * and sets the count, and each `take` then writes the next packet into the caller's buffer. The
 * input is kept as a view, not copied, so its bytes must stay alive and unchanged until the last
 * `take`.
 */
#include "platform/offload_splitter.h"

#include <algorithm>
#include <cstring>

#include "platform/internet_checksum.h"

namespace ostrel {
namespace {

constexpr std::uint8_t TCP = 6;
constexpr std::size_t IPV4_MIN_HEADER = 20;
constexpr std::size_t IPV6_HEADER = 40;
constexpr std::size_t TCP_MIN_HEADER = 20;
constexpr std::size_t TCP_CHECKSUM = 16;  // offset in the TCP header
constexpr std::size_t TCP_SEQUENCE = 4;
constexpr std::size_t TCP_FLAGS = 13;
constexpr std::uint8_t FIN = 0x01;
constexpr std::uint8_t PSH = 0x08;
constexpr std::uint8_t CWR = 0x80;

std::uint16_t read16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

std::uint32_t read32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

void write16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v);
}

void write32(std::uint8_t* p, std::uint32_t v) {
    write16(p, static_cast<std::uint16_t>(v >> 16));
    write16(p + 2, static_cast<std::uint16_t>(v));
}

// Fills in a checksum the sender left partial: its field holds the pseudo-header's sum, and the
// sum runs from `start` to the end. A result of zero is sent as 0xffff, its other form, because
// zero means "no checksum" to UDP.
bool complete_checksum(std::span<std::uint8_t> packet, std::size_t start, std::size_t offset) {
    // The order keeps the unsigned subtractions from wrapping: each one runs only after the test
    // before it has shown that it cannot go below zero. With 40 bytes, start 20 and offset 16, 4
    // bytes remain, enough for the field.
    if (start > packet.size() || offset > packet.size() - start || packet.size() - start - offset < 2) return false;
    // The field is summed along with the data and not cleared first, because that is how the
    // pseudo-header's sum gets into the result.
    const std::uint16_t value = InternetChecksum().add(packet.subspan(start)).finish();
    write16(packet.data() + start + offset, value == 0 ? 0xffff : value);
    return true;
}

}  // namespace

bool OffloadSplitter::start(const OffloadHeader& header, std::span<std::uint8_t> packet) {
    using Segmentation = OffloadHeader::Segmentation;
    // Cleared before any check, so that a refused packet leaves a count of zero and nothing of the
    // packet before it.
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

// Checks the packet's IP and TCP headers against the offload header and against each other, and
// keeps what every segment needs.
bool OffloadSplitter::start_segmentation(const OffloadHeader& header) {
    const std::uint8_t* p = packet_.data();
    const std::size_t length = packet_.size();
    ipv4_ = header.segmentation == OffloadHeader::Segmentation::Tcp4;
    InternetChecksum addresses;
    if (ipv4_) {
        if (length < IPV4_MIN_HEADER || p[0] >> 4 != 4) return false;
        ip_header_length_ = std::size_t{p[0] & 0x0fu} * 4;
        if (ip_header_length_ < IPV4_MIN_HEADER || read16(p + 2) != length || p[9] != TCP) return false;
        if ((read16(p + 6) & 0x3fff) != 0) return false;  // a fragment
        addresses.add(packet_.subspan(12, 8));
    } else {
        if (length < IPV6_HEADER || p[0] >> 4 != 6) return false;
        ip_header_length_ = IPV6_HEADER;
        // No extension headers: TCP follows the fixed header.
        if (read16(p + 4) != length - IPV6_HEADER || p[6] != TCP) return false;
        addresses.add(packet_.subspan(8, 32));
    }
    addresses.add_word(TCP);
    // The offload header has to name exactly the TCP checksum field, since `write_segment`
    // computes that field anew for each segment and no other.
    if (!header.needs_checksum || header.checksum_start != ip_header_length_ || header.checksum_offset != TCP_CHECKSUM) {
        return false;
    }
    if (length < ip_header_length_ + TCP_MIN_HEADER) return false;
    const std::size_t tcp_header_length = static_cast<std::size_t>(p[ip_header_length_ + 12] >> 4) * 4;
    headers_length_ = ip_header_length_ + tcp_header_length;
    // At least one payload byte is required, so the count below is never zero, and a segment size
    // of zero would make its division fail.
    if (tcp_header_length < TCP_MIN_HEADER || headers_length_ >= length || header.segment_size == 0) return false;
    segment_size_ = header.segment_size;
    // Addresses and protocol are the same in all segments, so their sum is taken once; only the
    // TCP length is added per segment.
    address_sum_ = addresses.sum();
    const std::size_t payload = length - headers_length_;
    // Rounds up: 3000 payload bytes in segments of 1400 give (3000 + 1399) / 1400 = 3, the last
    // one holding 200.
    count_ = (payload + segment_size_ - 1) / segment_size_;
    segmented_ = true;
    return true;
}

std::optional<std::size_t> OffloadSplitter::take(std::span<std::uint8_t> out) {
    if (!pending()) return std::nullopt;
    // Moves on before the size checks, so a packet that does not fit `out` is used up and not
    // offered again.
    const std::size_t index = next_++;
    if (!segmented_) {
        if (packet_.size() > out.size()) return std::nullopt;
        std::memcpy(out.data(), packet_.data(), packet_.size());
        return packet_.size();
    }
    // Full size except for the rest at the end: for index 2 of the 3000 bytes above, min(1400,
    // 3000 - 2800) = 200.
    const std::size_t payload_length =
        std::min(segment_size_, packet_.size() - headers_length_ - index * segment_size_);
    if (headers_length_ + payload_length > out.size()) {
        // One segment that does not fit ends the whole packet: the later ones are given up with
        // it.
        next_ = count_;
        return std::nullopt;
    }
    return write_segment(index, payload_length, out);
}

// Relies on `take` having checked that `out` has room. The headers are copied from the untouched
// original each time, so every change below is worked out from the index and does not build on the
// segment before.
std::size_t OffloadSplitter::write_segment(std::size_t index, std::size_t payload_length,
                                           std::span<std::uint8_t> out) const {
    const std::size_t length = headers_length_ + payload_length;
    std::uint8_t* o = out.data();
    std::memcpy(o, packet_.data(), headers_length_);
    std::memcpy(o + headers_length_, packet_.data() + headers_length_ + index * segment_size_, payload_length);

    if (ipv4_) {
        write16(o + 2, static_cast<std::uint16_t>(length));
        // Each segment is an IP packet of its own and gets the next identification; the cast lets
        // it wrap from 0xffff to 0.
        write16(o + 4, static_cast<std::uint16_t>(read16(o + 4) + index));
        // The header checksum is computed over a header in which its own field counts as zero, and
        // after the length and identification have changed.
        write16(o + 10, 0);
        write16(o + 10, InternetChecksum().add(out.first(ip_header_length_)).finish());
    } else {
        // The IPv6 length field leaves out the fixed header, and there is no header checksum to
        // renew.
        write16(o + 4, static_cast<std::uint16_t>(length - IPV6_HEADER));
    }

    std::uint8_t* tcp = o + ip_header_length_;
    // Moves on by the payload bytes sent before this segment: from 1000, index 2 with segments of
    // 1400 gives 3800. The cast keeps it modulo 2^32, as TCP sequence numbers count.
    write32(tcp + TCP_SEQUENCE, static_cast<std::uint32_t>(read32(tcp + TCP_SEQUENCE) + index * segment_size_));
    // FIN and PSH end the data, so only the last segment keeps them; CWR answers a congestion
    // signal once, so only the first does.
    if (index + 1 < count_) tcp[TCP_FLAGS] &= static_cast<std::uint8_t>(~(FIN | PSH));
    if (index > 0) tcp[TCP_FLAGS] &= static_cast<std::uint8_t>(~CWR);
    const std::size_t tcp_length = length - ip_header_length_;
    // The copied field still holds the partial sum made for the large packet, with that packet's
    // length in it, so it is cleared here and replaced by the kept address sum and this segment's
    // length.
    write16(tcp + TCP_CHECKSUM, 0);
    InternetChecksum sum;
    sum.add_word(address_sum_).add_word(static_cast<std::uint16_t>(tcp_length)).add(out.subspan(ip_header_length_, tcp_length));
    write16(tcp + TCP_CHECKSUM, sum.finish());
    return length;
}

}  // namespace ostrel
