#include "platform/offload/tcp_coalescer.h"

#include <cstring>
#include <optional>

#include "platform/offload/internet_checksum.h"
#include "platform/offload/offload_header.h"
#include "platform/offload/tcp_packet.h"

namespace ostrel {
namespace {

constexpr std::size_t IPV4_HEADER = 20;

using Bytes = std::span<const std::uint8_t>;

// A segment that could be part of a run, with what a run compares.
struct Segment {
    Bytes bytes;
    TcpPacketLayout layout;
    const std::uint8_t* tcp = nullptr;
    std::size_t payload = 0;
    std::uint32_t sequence = 0;
    std::uint8_t flags = 0;
};

bool checksums_hold(const Segment& s) {
    if (s.layout.ipv4 && InternetChecksum().add(s.bytes.first(IPV4_HEADER)).sum() != 0xffff) return false;
    const std::size_t tcp_length = s.bytes.size() - s.layout.ip_header_length;
    InternetChecksum sum;
    sum.add_word(tcp_address_sum(s.bytes, s.layout.ipv4)).add_word(static_cast<std::uint16_t>(tcp_length));
    return sum.add(s.bytes.subspan(s.layout.ip_header_length)).sum() == 0xffff;
}

// A data segment of plain ACK (and PSH) with no IPv4 options; its checksums are checked last,
// as the dearest test.
std::optional<Segment> joinable(Bytes bytes) {
    const auto layout = tcp_packet_layout(bytes);
    if (!layout || (layout->ipv4 && layout->ip_header_length != IPV4_HEADER)) return std::nullopt;
    Segment s{bytes, *layout, bytes.data() + layout->ip_header_length, bytes.size() - layout->headers_length, 0, 0};
    s.sequence = read_be32(s.tcp + TCP_SEQUENCE_AT);
    s.flags = s.tcp[TCP_FLAGS_AT];
    if (s.payload == 0 || (s.flags & ~(TCP_ACK | TCP_PSH)) != 0 || !(s.flags & TCP_ACK)) return std::nullopt;
    if (!checksums_hold(s)) return std::nullopt;
    return s;
}

bool same(const std::uint8_t* a, const std::uint8_t* b, std::size_t from, std::size_t to) {
    return std::memcmp(a + from, b + from, to - from) == 0;
}

// Whether `next`, the `index`th segment of a run, carries the same IP and TCP header as the
// run's first, but for what changes from one segment to the next.
bool same_flow(const Segment& first, const Segment& next, std::size_t index) {
    if (next.layout.ipv4 != first.layout.ipv4 || next.layout.headers_length != first.layout.headers_length) return false;
    const std::uint8_t* a = first.bytes.data();
    const std::uint8_t* b = next.bytes.data();
    if (first.layout.ipv4) {
        // Version and TOS; flags; TTL and protocol; addresses. The id counts up along the run.
        if (!same(a, b, 0, 2) || !same(a, b, 6, 10) || !same(a, b, 12, 20)) return false;
        if (read_be16(b + 4) != static_cast<std::uint16_t>(read_be16(a + 4) + index)) return false;
    } else if (!same(a, b, 0, 4) || !same(a, b, 6, 40)) {  // all but the payload length
        return false;
    }
    // Ports; acknowledgement, header length, window; options. The sequence, flags and checksum
    // are checked apart.
    const std::size_t tcp_header_length = first.layout.headers_length - first.layout.ip_header_length;
    return same(first.tcp, next.tcp, 0, 4) && same(first.tcp, next.tcp, 8, 13) && same(first.tcp, next.tcp, 14, 16) &&
           same(first.tcp, next.tcp, 20, tcp_header_length);
}

}  // namespace

void TcpCoalescer::write_all(Packets packets, const Write& write) {
    for (std::size_t first = 0; first < packets.size();) {
        const std::size_t end = run_end(packets, first);
        if (end - first == 1) {
            write(PLAIN_OFFLOAD_HEADER, packets[first]);
        } else {
            const Bytes joined = join(packets.subspan(first, end - first));
            const auto layout = tcp_packet_layout(joined);
            OffloadHeader header;
            header.needs_checksum = true;
            header.segmentation = layout->ipv4 ? OffloadHeader::Segmentation::Tcp4 : OffloadHeader::Segmentation::Tcp6;
            header.segment_size = static_cast<std::uint16_t>(packets[first].size() - layout->headers_length);
            header.checksum_start = static_cast<std::uint16_t>(layout->ip_header_length);
            header.checksum_offset = TCP_CHECKSUM_AT;
            write(encode_offload_header(header, static_cast<std::uint16_t>(layout->headers_length)), joined);
        }
        first = end;
    }
}

// The end of the run that starts at `first`: the segments that follow it in sequence, each as
// long as the first but the last, which alone may be shorter or pushed.
std::size_t TcpCoalescer::run_end(Packets packets, std::size_t first) const {
    const auto head = joinable(packets[first]);
    if (!head) return first + 1;
    std::size_t total = head->bytes.size();
    Segment last = *head;
    std::size_t end = first + 1;
    for (; end < packets.size(); ++end) {
        if ((last.flags & TCP_PSH) || last.payload != head->payload) break;
        const auto next = joinable(packets[end]);
        if (!next || next->payload > head->payload || total + next->payload > joined_.size()) break;
        if (next->sequence != last.sequence + last.payload || !same_flow(*head, *next, end - first)) break;
        total += next->payload;
        last = *next;
    }
    return end;
}

// The run as one packet: the first segment's headers, every payload, the lengths of the whole,
// the last segment's push, and in the TCP checksum field the pseudo-header's sum that the
// system completes for each segment.
Bytes TcpCoalescer::join(Packets run) {
    const auto layout = *tcp_packet_layout(run[0]);
    std::uint8_t* out = joined_.data();
    std::memcpy(out, run[0].data(), layout.headers_length);
    std::size_t length = layout.headers_length;
    for (const Bytes segment : run) {
        const std::size_t payload = segment.size() - layout.headers_length;
        std::memcpy(out + length, segment.data() + layout.headers_length, payload);
        length += payload;
    }
    const Bytes joined(out, length);
    if (layout.ipv4) {
        write_be16(out + 2, static_cast<std::uint16_t>(length));
        write_be16(out + 10, 0);
        write_be16(out + 10, InternetChecksum().add(joined.first(IPV4_HEADER)).finish());
    } else {
        write_be16(out + 4, static_cast<std::uint16_t>(length - layout.ip_header_length));
    }
    std::uint8_t* tcp = out + layout.ip_header_length;
    tcp[TCP_FLAGS_AT] = static_cast<std::uint8_t>(tcp[TCP_FLAGS_AT] | (run.back()[layout.ip_header_length + TCP_FLAGS_AT] & TCP_PSH));
    const std::size_t tcp_length = length - layout.ip_header_length;
    write_be16(tcp + TCP_CHECKSUM_AT, InternetChecksum()
                                          .add_word(tcp_address_sum(joined, layout.ipv4))
                                          .add_word(static_cast<std::uint16_t>(tcp_length))
                                          .sum());
    return joined;
}

}  // namespace ostrel
