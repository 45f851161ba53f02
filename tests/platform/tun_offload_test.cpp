// The offloads of the TUN adapter: large TCP packets from it cut into wire-sized segments,
// partial checksums completed, malformed input refused; segments to it joined into large packets
// only where that means the same. Every checksum is checked against a plain sum of 16-bit words
// written here, apart from the code under test.
#include "platform/offload/offload_splitter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/offload/internet_checksum.h"
#include "platform/offload/offload_header.h"
#include "platform/offload/tcp_coalescer.h"

namespace ostrel {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Segmentation = OffloadHeader::Segmentation;

// Bits of the flags byte, which is byte 13 of the TCP header.
constexpr std::uint8_t FIN = 0x01, PSH = 0x08, ACK = 0x10, CWR = 0x80;

// The one's-complement sum of 16-bit big-endian words, an odd byte padded with zero.
std::uint32_t naive_sum(const Bytes& data, std::uint32_t sum = 0) {
    // Carries are not folded here. A packet of 65,535 bytes has at most 32,768 words of 0xffff,
    // which still fits 32 bits. A sum passed in must come from data of even length, or the words
    // would be misaligned.
    for (std::size_t i = 0; i < data.size(); i += 2) {
        sum += static_cast<std::uint32_t>(data[i] << 8 | (i + 1 < data.size() ? data[i + 1] : 0));
    }
    return sum;
}

// Adding the carries can itself carry, hence the loop: 0x1ffff becomes 0x10000 and then 1. The
// result is not inverted, so it is a sum and not yet a checksum.
std::uint16_t folded(std::uint32_t sum) {
    while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<std::uint16_t>(sum);
}

// Packet fields are in network byte order, high byte first. There is no bounds check in these four
// helpers: the caller must know that the whole field lies inside the packet.
std::uint16_t get16(const Bytes& p, std::size_t at) { return static_cast<std::uint16_t>(p[at] << 8 | p[at + 1]); }
std::uint32_t get32(const Bytes& p, std::size_t at) {
    return std::uint32_t{get16(p, at)} << 16 | get16(p, at + 2);
}
void put16(Bytes& p, std::size_t at, std::uint16_t v) {
    p[at] = static_cast<std::uint8_t>(v >> 8);
    p[at + 1] = static_cast<std::uint8_t>(v);
}
void put32(Bytes& p, std::size_t at, std::uint32_t v) {
    put16(p, at, static_cast<std::uint16_t>(v >> 16));
    put16(p, at + 2, static_cast<std::uint16_t>(v));
}

// The pseudo-header sum of a transport packet that starts at `at` and runs to the end.
std::uint32_t pseudo_sum(const Bytes& p, std::size_t at, std::uint8_t protocol) {
    // The version nibble picks the place of the two addresses: bytes 12 to 19 in IPv4, 8 to 39 in
    // IPv6.
    const bool v4 = p[0] >> 4 == 4;
    const Bytes addresses(p.begin() + (v4 ? 12 : 8), p.begin() + (v4 ? 20 : 40));
    // Protocol and length go in as plain numbers because each sits in the low half of its
    // pseudo-header word. The length is that of the transport part alone, without the IP header.
    return naive_sum(addresses) + protocol + static_cast<std::uint32_t>(p.size() - at);
}

// Whether a received packet's transport checksum holds: everything, the field included, sums
// to 0xffff.
bool transport_checksum_holds(const Bytes& p, std::size_t at, std::uint8_t protocol) {
    return folded(naive_sum(Bytes(p.begin() + static_cast<std::ptrdiff_t>(at), p.end()), pseudo_sum(p, at, protocol))) == 0xffff;
}

// The defaults describe a plain IPv4 data packet, so a case names only what it varies. ip_options
// and ip_id have no effect when v6 is set.
struct TcpShape {
    bool v6 = false;
    std::size_t payload = 0;
    std::size_t ip_options = 0;   // IPv4 only, a multiple of 4
    std::size_t tcp_options = 0;  // a multiple of 4
    std::uint32_t sequence = 1000;
    std::uint16_t ip_id = 7;
    std::uint8_t flags = ACK | PSH;
};

// i * 7 alone would repeat every 256 bytes; the second term breaks that, so byte 0 is 0 and byte
// 256 is 1. Data copied from a wrong offset therefore shows up in the comparison.
std::uint8_t payload_byte(std::size_t i) { return static_cast<std::uint8_t>(i * 7 + i / 251); }

// A TCP packet as the system hands it over for segmentation: lengths of the whole, the TCP
// checksum field holding only the pseudo-header's sum (without the length, as the system leaves
// it for segmentation; it is not read).
Bytes large_tcp_packet(const TcpShape& s) {
    const std::size_t ip = s.v6 ? 40 : 20 + s.ip_options;
    const std::size_t tcp = 20 + s.tcp_options;
    Bytes p(ip + tcp + s.payload, 0);
    if (s.v6) {
        p[0] = 0x60;
        // IPv6 counts only what follows its 40-byte header, while the IPv4 length below counts the
        // whole packet. Both are 16-bit fields, which limits the payload a shape may ask for.
        put16(p, 4, static_cast<std::uint16_t>(tcp + s.payload));
        p[6] = 6;
        p[7] = 64;
        for (std::size_t i = 8; i < 40; ++i) p[i] = static_cast<std::uint8_t>(0xf0 + i);
    } else {
        // The low nibble is the header length in 32-bit words: 8 bytes of options make 28 bytes,
        // so 0x47. The IPv4 header checksum stays zero in this packet, and the segments cut from
        // it must carry a correct one.
        p[0] = static_cast<std::uint8_t>(0x40 | ip / 4);
        put16(p, 2, static_cast<std::uint16_t>(p.size()));
        put16(p, 4, s.ip_id);
        p[6] = 0x40;  // don't fragment
        p[8] = 64;
        p[9] = 6;
        const std::uint8_t addresses[8] = {10, 64, 1, 2, 10, 64, 0, 1};
        std::memcpy(&p[12], addresses, 8);
        for (std::size_t i = 20; i < ip; ++i) p[i] = 1;  // no-op options
    }
    put16(p, ip, 40000);
    put16(p, ip + 2, 5201);
    put32(p, ip + 4, s.sequence);
    put32(p, ip + 8, 555);
    // The header length in words goes in the high nibble: 20 bytes give 0x50, and 32 bytes give
    // 0x80.
    p[ip + 12] = static_cast<std::uint8_t>(tcp / 4 << 4);
    p[ip + 13] = s.flags;
    put16(p, ip + 14, 64000);
    for (std::size_t i = ip + 20; i < ip + tcp; ++i) p[i] = 1;
    for (std::size_t i = 0; i < s.payload; ++i) p[ip + tcp + i] = payload_byte(i);
    // A fixed value unrelated to the packet, so a segment passes its check only if its checksum
    // was worked out anew.
    put16(p, ip + 16, 0x1234);
    return p;
}

// The description that goes with large_tcp_packet. checksum_offset counts from checksum_start, so
// with a 20-byte IPv4 header the checksum field is at byte 36. Both functions must be given the
// same shape, or the offsets would not match the packet.
OffloadHeader tso(const TcpShape& s, std::uint16_t segment_size) {
    OffloadHeader h;
    h.needs_checksum = true;
    h.segmentation = s.v6 ? Segmentation::Tcp6 : Segmentation::Tcp4;
    h.segment_size = segment_size;
    h.checksum_start = static_cast<std::uint16_t>(s.v6 ? 40 : 20 + s.ip_options);
    h.checksum_offset = 16;
    return h;
}

// Every piece the splitter hands out, each taken into a fresh 1,600-byte buffer.
std::optional<std::vector<Bytes>> split(const OffloadHeader& header, Bytes& packet) {
    OffloadSplitter splitter;
    // An empty result stands for a refused packet as well as for a piece that does not fit the
    // buffer; callers that need to tell the two apart use the splitter directly.
    if (!splitter.start(header, packet)) return std::nullopt;
    std::vector<Bytes> pieces;
    while (splitter.pending()) {
        // The 0xee fill makes bytes that the splitter counts but does not write differ from the
        // expected contents.
        Bytes out(1600, 0xee);
        const auto n = splitter.take(out);
        if (!n) return std::nullopt;
        out.resize(*n);
        pieces.push_back(std::move(out));
    }
    return pieces;
}

TEST(OffloadSplitter, CutsLargeTcpPacketsIntoSegmentsWithTheirOwnHeaders) {
    struct Case {
        std::string name;
        TcpShape shape;
        std::uint16_t mss;
        std::vector<std::size_t> payloads;  // of each segment
    };
    // In the wrap case the sequence numbers run 0xfffffc00, 0xffffffe8, 0x3d0 and the ids 0xffff,
    // 0, 1. An empty payload list has the expected sizes worked out in the loop below.
    const std::vector<Case> cases{
        {"IPv4, a multiple of the segment size", {.payload = 3 * 1380}, 1380, {1380, 1380, 1380}},
        {"IPv4, one byte over", {.payload = 3 * 1380 + 1}, 1380, {1380, 1380, 1380, 1}},
        {"IPv4, a single segment", {.payload = 100}, 1380, {100}},
        {"IPv4, exactly one segment", {.payload = 1380}, 1380, {1380}},
        {"IPv4 and TCP options", {.payload = 2500, .ip_options = 8, .tcp_options = 12}, 1200, {1200, 1200, 100}},
        {"IPv4, sequence number and id wrap", {.payload = 3000, .sequence = 0xfffffc00, .ip_id = 0xffff}, 1000,
         {1000, 1000, 1000}},
        {"IPv4, FIN and CWR", {.payload = 2001, .flags = ACK | PSH | FIN | CWR}, 1000, {1000, 1000, 1}},
        {"IPv6, one byte short", {.v6 = true, .payload = 2 * 1360 - 1}, 1360, {1360, 1359}},
        {"IPv6, odd sizes and every flag", {.v6 = true, .payload = 4097, .flags = ACK | PSH | FIN | CWR}, 1001,
         {1001, 1001, 1001, 1001, 93}},
        {"IPv6, the largest packet", {.v6 = true, .payload = 65535 - 20, .tcp_options = 0}, 1380, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes packet = large_tcp_packet(c.shape);
        // The splitter receives the packet as mutable, so the header comparisons need an untouched
        // copy.
        const Bytes original = packet;
        const auto pieces = split(tso(c.shape, c.mss), packet);
        ASSERT_TRUE(pieces);
        std::vector<std::size_t> expected = c.payloads;
        if (expected.empty()) {  // whole segments and the rest
            // For the largest packet, 65,515 bytes of payload at 1,380 each make 47 whole segments
            // and a last one of 655.
            for (std::size_t left = c.shape.payload; left > 0; left -= std::min<std::size_t>(left, c.mss)) {
                expected.push_back(std::min<std::size_t>(left, c.mss));
            }
        }
        ASSERT_EQ(pieces->size(), expected.size());

        const std::size_t ip = c.shape.v6 ? 40 : 20 + c.shape.ip_options;
        const std::size_t headers = ip + 20 + c.shape.tcp_options;
        std::size_t offset = 0;
        for (std::size_t i = 0; i < pieces->size(); ++i) {
            SCOPED_TRACE("segment " + std::to_string(i));
            const Bytes& seg = (*pieces)[i];
            const bool first = i == 0, last = i + 1 == pieces->size();
            ASSERT_EQ(seg.size(), headers + expected[i]);
            if (c.shape.v6) {
                EXPECT_EQ(get16(seg, 4), seg.size() - 40);
                // From the next-header byte to the end of the addresses, nothing may differ
                // between segments; only the length before it changes.
                EXPECT_TRUE(std::equal(seg.begin() + 6, seg.begin() + 40, original.begin() + 6));
            } else {
                EXPECT_EQ(get16(seg, 2), seg.size());
                // Each segment takes the next id, and the cast makes the expected value wrap at 16
                // bits as the field does.
                EXPECT_EQ(get16(seg, 4), static_cast<std::uint16_t>(c.shape.ip_id + i));
                EXPECT_EQ(folded(naive_sum(Bytes(seg.begin(), seg.begin() + static_cast<std::ptrdiff_t>(ip)))), 0xffff)
                    << "IPv4 header checksum";
                // Addresses and IP options are repeated unchanged; the bytes before them hold the
                // length, id and header checksum, which differ by segment.
                EXPECT_TRUE(std::equal(seg.begin() + 12, seg.begin() + static_cast<std::ptrdiff_t>(ip), original.begin() + 12));
            }
            // offset is the payload already seen in earlier segments, so the third of three
            // 1,380-byte segments starts at 1000 + 2760 = 3760.
            EXPECT_EQ(get32(seg, ip + 4), static_cast<std::uint32_t>(c.shape.sequence + offset));
            EXPECT_EQ(get32(seg, ip + 8), 555u) << "acknowledgement number";
            const std::uint8_t flags = seg[ip + 13];
            EXPECT_EQ(flags & ACK, ACK);
            // FIN ends the stream after the data, so it may stand only on the last segment; on an
            // earlier one it would take a sequence number that belongs to payload. PSH goes with
            // it. CWR reports a single event and stays on the first segment. A lone segment is
            // both first and last and keeps all of them.
            EXPECT_EQ(flags & FIN, last ? (c.shape.flags & FIN) : 0);
            EXPECT_EQ(flags & PSH, last ? (c.shape.flags & PSH) : 0);
            EXPECT_EQ(flags & CWR, first ? (c.shape.flags & CWR) : 0);
            EXPECT_TRUE(transport_checksum_holds(seg, ip, 6)) << "TCP checksum";
            for (std::size_t b = 0; b < expected[i]; ++b) {
                ASSERT_EQ(seg[headers + b], payload_byte(offset + b)) << "payload byte " << offset + b;
            }
            offset += expected[i];
        }
    }
}

TEST(OffloadSplitter, CompletesPartialChecksumsAndPassesOtherPacketsAsTheyAre) {
    struct Case {
        std::string name;
        TcpShape shape;
        std::uint8_t protocol;
        bool partial;
    };
    // The UDP case has a transport part of 20 + 301 = 321 bytes, so the padding of an odd last
    // byte is covered too.
    for (const Case& c : {Case{"IPv4 UDP", {.payload = 301}, 17, true}, Case{"IPv6 TCP", {.v6 = true, .payload = 64}, 6, true},
                          Case{"IPv4 TCP, complete already", {.payload = 10}, 6, false}}) {
        SCOPED_TRACE(c.name);
        Bytes packet = large_tcp_packet(c.shape);
        const std::size_t at = c.shape.v6 ? 40 : 20;
        const std::size_t field = at + (c.protocol == 17 ? 6 : 16);
        // The TCP-shaped packet is relabelled as UDP: the protocol changes, the UDP length goes to
        // bytes 4 and 5 of its header, and the checksum field is at 6 instead of 16. What was the
        // rest of the TCP header now counts as data.
        if (c.protocol == 17) {
            packet[c.shape.v6 ? 6 : 9] = 17;
            put16(packet, at + 4, static_cast<std::uint16_t>(packet.size() - at));
        }
        // As the system leaves it: the field holds the pseudo-header's sum.
        put16(packet, field, folded(pseudo_sum(packet, at, c.protocol)));
        OffloadHeader header;
        header.needs_checksum = c.partial;
        header.checksum_start = static_cast<std::uint16_t>(at);
        header.checksum_offset = static_cast<std::uint16_t>(field - at);
        const Bytes original = packet;
        const auto pieces = split(header, packet);
        ASSERT_TRUE(pieces);
        ASSERT_EQ(pieces->size(), 1u);
        if (c.partial) {
            EXPECT_TRUE(transport_checksum_holds((*pieces)[0], at, c.protocol));
            Bytes rest = (*pieces)[0];
            // With the partial sum put back, a difference anywhere else in the packet makes the
            // comparison fail.
            put16(rest, field, get16(original, field));
            EXPECT_EQ(rest, original) << "only the checksum changes";
        } else {
            // The field holds a partial sum here as well, so completing it in spite of
            // needs_checksum being false would change the packet and be noticed.
            EXPECT_EQ((*pieces)[0], original);
        }
    }
}

TEST(OffloadSplitter, RefusesMalformedPacketsWhole) {
    struct Case {
        std::string name;
        bool v6;
        // Receives a valid packet and its matching header, and breaks one rule in either or both.
        std::function<void(Bytes&, OffloadHeader&)> spoil;
    };
    // Turns segmentation off for the cases about a partial checksum alone, or about an empty
    // packet, so that the checks on segmentation do not decide the outcome.
    const auto no_gso = [](OffloadHeader& h) { h.segmentation = Segmentation::None; };
    // The header-length cases that shrink the packet also correct its total length, so that length
    // is not the reason for refusal: 0x4f claims 60 bytes of IPv4 header in a 40-byte packet, and
    // 0xf0 claims 60 bytes of TCP header where 40 are left. In the case of the checksum field past
    // the end, 20 + (3040 - 21) = 3039 is the last byte, which leaves room for only half of the
    // two-byte field.
    const std::vector<Case> cases{
        {"a kind not enabled", false, [](Bytes&, OffloadHeader& h) { h.segmentation = Segmentation::Unsupported; }},
        {"IPv6 packet for IPv4 segmentation", true, [](Bytes&, OffloadHeader& h) { h.segmentation = Segmentation::Tcp4; }},
        {"IPv4 packet for IPv6 segmentation", false, [](Bytes&, OffloadHeader& h) { h.segmentation = Segmentation::Tcp6; }},
        {"IPv4 header length under 20", false, [](Bytes& p, OffloadHeader&) { p[0] = 0x44; }},
        {"IPv4 header length past the packet", false, [](Bytes& p, OffloadHeader& h) { p.resize(40); put16(p, 2, 40); p[0] = 0x4f; h.checksum_start = 60; }},
        {"IPv4 total length too short", false, [](Bytes& p, OffloadHeader&) { put16(p, 2, get16(p, 2) - 1); }},
        {"IPv4 total length too long", false, [](Bytes& p, OffloadHeader&) { put16(p, 2, get16(p, 2) + 1); }},
        {"IPv4 not TCP", false, [](Bytes& p, OffloadHeader&) { p[9] = 17; }},
        {"IPv4 fragment", false, [](Bytes& p, OffloadHeader&) { p[6] = 0x20; }},
        {"IPv6 payload length wrong", true, [](Bytes& p, OffloadHeader&) { put16(p, 4, get16(p, 4) + 1); }},
        {"IPv6 extension header", true, [](Bytes& p, OffloadHeader&) { p[6] = 0; }},
        {"no checksum to fill", false, [](Bytes&, OffloadHeader& h) { h.needs_checksum = false; }},
        {"checksum not at the TCP header", false, [](Bytes&, OffloadHeader& h) { h.checksum_start = 24; }},
        {"checksum field not TCP's", true, [](Bytes&, OffloadHeader& h) { h.checksum_offset = 6; }},
        {"TCP header under 20", false, [](Bytes& p, OffloadHeader&) { p[32] = 0x40; }},
        {"TCP header past the packet", false, [](Bytes& p, OffloadHeader&) { p.resize(60); put16(p, 2, 60); p[32] = 0xf0; }},
        {"no payload", false, [](Bytes& p, OffloadHeader&) { p.resize(40); put16(p, 2, 40); }},
        {"segment size zero", false, [](Bytes&, OffloadHeader& h) { h.segment_size = 0; }},
        {"shorter than an IPv4 header", false, [](Bytes& p, OffloadHeader&) { p.resize(19); }},
        {"shorter than an IPv6 header", true, [](Bytes& p, OffloadHeader&) { p.resize(39); }},
        {"empty", false, [no_gso](Bytes& p, OffloadHeader& h) { p.clear(); no_gso(h); }},
        {"partial checksum starts past the end", false, [no_gso](Bytes& p, OffloadHeader& h) { no_gso(h); h.checksum_start = static_cast<std::uint16_t>(p.size() + 1); h.checksum_offset = 0; }},
        {"partial checksum field past the end", false, [no_gso](Bytes& p, OffloadHeader& h) { no_gso(h); h.checksum_start = 20; h.checksum_offset = static_cast<std::uint16_t>(p.size() - 21); }},
        {"partial checksum field offset huge", true, [no_gso](Bytes&, OffloadHeader& h) { no_gso(h); h.checksum_offset = 0xffff; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Unspoiled, this is an ordinary packet of three full segments, so a refusal comes from
        // the change the case makes.
        const TcpShape shape{.v6 = c.v6, .payload = 3000};
        Bytes packet = large_tcp_packet(shape);
        OffloadHeader header = tso(shape, 1000);
        c.spoil(packet, header);
        OffloadSplitter splitter;
        EXPECT_FALSE(splitter.start(header, packet));
        // A refusal must leave nothing to take, or part of a malformed packet could still go out.
        EXPECT_FALSE(splitter.pending());
    }
}

TEST(OffloadSplitter, APieceTooLargeForTheBufferDropsTheRestOfThePacket) {
    const TcpShape shape{.payload = 4000};
    Bytes packet = large_tcp_packet(shape);
    OffloadSplitter splitter;
    ASSERT_TRUE(splitter.start(tso(shape, 1000), packet));
    std::array<std::uint8_t, 1039> small{};  // one byte short of a segment
    // Four segments were waiting, and the one failed take gives up all of them: a receiver should
    // not get the later parts of a packet whose first part was lost here.
    EXPECT_FALSE(splitter.take(small));
    EXPECT_FALSE(splitter.pending());

    // The next packet starts afresh.
    ASSERT_TRUE(splitter.start(tso(shape, 1000), packet));
    // 20 + 20 bytes of headers and 1,000 of payload fill this buffer to the last byte. The same
    // packet is used again, so the failed take must have left it fit for another start.
    std::array<std::uint8_t, 1040> exact{};
    EXPECT_EQ(splitter.take(exact), 1040u);
    EXPECT_TRUE(splitter.pending());
}

TEST(OffloadHeader, DecodesTheFieldsAndRefusesKindsNotEnabled) {
    struct Case {
        std::uint8_t flags, kind;
        EnabledSegmentation enabled;
        bool needs_checksum;
        Segmentation segmentation;
    };
    // With both families enabled, kinds 1 and 4 are accepted. The same kinds are refused below
    // when only the other family is on, so support depends on what was enabled and not on the kind
    // alone.
    const EnabledSegmentation both{true, true};
    for (const Case& c : {Case{0, 0, both, false, Segmentation::None}, Case{1, 0, both, true, Segmentation::None},
                          Case{3, 1, both, true, Segmentation::Tcp4}, Case{1, 4, both, true, Segmentation::Tcp6},
                          Case{1, 1, {false, true}, true, Segmentation::Unsupported},
                          Case{1, 4, {true, false}, true, Segmentation::Unsupported},
                          Case{1, 3, both, true, Segmentation::Unsupported},       // UDP fragments
                          Case{1, 5, both, true, Segmentation::Unsupported},       // UDP segments
                          Case{1, 0x81, both, true, Segmentation::Unsupported}}) {  // TCP with ECN
        std::array<std::uint8_t, OFFLOAD_HEADER_SIZE> bytes{};
        bytes[0] = c.flags;
        bytes[1] = c.kind;
        const std::uint16_t words[4] = {66, 1380, 20, 16};  // header length, segment size, start, offset
        // The words are copied in the machine's own byte order, unlike the big-endian fields of
        // the packets themselves.
        std::memcpy(&bytes[2], words, sizeof(words));
        const OffloadHeader h = decode_offload_header(bytes, c.enabled);
        SCOPED_TRACE(std::to_string(c.kind));
        EXPECT_EQ(h.needs_checksum, c.needs_checksum);
        EXPECT_EQ(h.segmentation, c.segmentation);
        // The sizes and offsets are decoded even when the kind is refused; only segmentation tells
        // the caller that the packet cannot be used.
        EXPECT_EQ(h.segment_size, 1380);
        EXPECT_EQ(h.checksum_start, 20);
        EXPECT_EQ(h.checksum_offset, 16);
    }
    // All zero means no checksum to complete and no segmentation, as the first case above decodes
    // it.
    EXPECT_EQ(PLAIN_OFFLOAD_HEADER, (std::array<std::uint8_t, OFFLOAD_HEADER_SIZE>{}));
}

TEST(InternetChecksum, MatchesThePlainSumForEveryLengthAndSplit) {
    for (std::size_t length = 0; length < 70; ++length) {
        Bytes data(length);
        // Starting from 0xff and stepping by 13 gives large, varied bytes, so the sums carry and
        // swapped or skipped bytes change the result. The first round has no data and expects 0.
        for (std::size_t i = 0; i < length; ++i) data[i] = static_cast<std::uint8_t>(0xff - i * 13);
        const std::uint16_t expected = folded(naive_sum(data));
        EXPECT_EQ(InternetChecksum().add(data).sum(), expected) << length;
        // In two pieces, the first of even length.
        for (std::size_t cut = 0; cut <= length; cut += 2) {
            // After an odd cut the second piece would begin in the middle of a word, and its high
            // and low bytes would trade places in the sum.
            const std::span<const std::uint8_t> all(data);
            EXPECT_EQ(InternetChecksum().add(all.first(cut)).add(all.subspan(cut)).sum(), expected) << length << " " << cut;
        }
    }
    // 0xffff + 1 is 0x10000, and the carry added back gives 1. sum() returns this folded value,
    // while finish() inverts it into what a checksum field stores: 0x1234 becomes 0xedcb.
    EXPECT_EQ(InternetChecksum().add_word(0xffff).add_word(0x0001).sum(), 0x0001) << "the carry wraps around";
    EXPECT_EQ(InternetChecksum().add_word(0x1234).finish(), 0xedcb);
}


// The wire segments of a large packet of `shape`, cut by the splitter (tested above).
std::vector<Bytes> segments_of(const TcpShape& shape, std::uint16_t mss) {
    Bytes packet = large_tcp_packet(shape);
    auto pieces = split(tso(shape, mss), packet);
    return pieces ? *pieces : std::vector<Bytes>{};
}

// Sets a changed IPv4 segment's TCP checksum right again.
void refresh_tcp_checksum(Bytes& p) {
    // The old checksum is part of the bytes summed, so it must be cleared first. The offsets hold
    // only for an IPv4 header of 20 bytes without options.
    put16(p, 20 + 16, 0);
    put16(p, 20 + 16, static_cast<std::uint16_t>(~folded(naive_sum(Bytes(p.begin() + 20, p.end()), pseudo_sum(p, 20, 6)))));
}

std::vector<Bytes> joined(std::vector<std::vector<Bytes>> lists) {
    std::vector<Bytes> all;
    for (auto& list : lists) all.insert(all.end(), list.begin(), list.end());
    return all;
}

TEST(TcpCoalescer, JoinsOnlyWhatSplitsBackIntoTheSameSegments) {
    // Both shapes have the same addresses and ports, as large_tcp_packet fixes them; a and b are
    // told apart by their sequence numbers and ids.
    const TcpShape a{.payload = 4500};
    const TcpShape b{.payload = 3000, .sequence = 90000, .ip_id = 300};
    const auto a_segments = segments_of(a, 1000);  // 1000 x 4, 500 (pushed)
    const auto b_segments = segments_of(b, 1000);
    const auto v6 = segments_of({.v6 = true, .payload = 2500}, 1200);
    // The same flow going on after a short, pushed segment.
    const auto a_more = segments_of({.payload = 2000, .sequence = 1000 + 4500, .ip_id = 7 + 5}, 1000);
    std::vector<Bytes> bad_checksum = a_segments;
    // A payload bit is flipped and the checksum left as it was, so the segment no longer verifies.
    // Joined into a large packet it would get a fresh checksum, and the damage would be hidden
    // from the receiver.
    bad_checksum[1][100] ^= 0x40;
    std::vector<Bytes> other_ack = a_segments;
    // The last byte of the acknowledgement number. The checksum is set right afterwards, so this
    // field is the only reason not to join.
    other_ack[2][20 + 11] ^= 1;
    refresh_tcp_checksum(other_ack[2]);
    std::vector<Bytes> options_differ = segments_of({.payload = 3000, .tcp_options = 12}, 1000);
    // Segments 1 and 2 get the same change, so they differ from segment 0 but still match each
    // other, which gives writes of 1 and 2.
    for (std::size_t i : {1, 2}) {
        options_differ[i][20 + 21] ^= 1;  // a timestamp moved on
        refresh_tcp_checksum(options_differ[i]);
    }
    // A SYN and a packet with another protocol number, both made from an ordinary data segment,
    // must each pass through alone.
    Bytes syn = a_segments[0];
    syn[20 + 13] = 0x02;
    refresh_tcp_checksum(syn);
    Bytes udp = a_segments[0];
    udp[9] = 17;
    // Sixty segments in one unbroken run, made from two packets because 82,800 bytes do not fit a
    // 16-bit length. The first part has no PSH, so nothing ends the run where the two meet.
    const auto long_run = joined({segments_of({.payload = 40 * 1380, .flags = ACK}, 1380),
                                  segments_of({.payload = 20 * 1380, .sequence = 1000 + 40 * 1380, .ip_id = 7 + 40}, 1380)});

    struct Case {
        std::string name;
        std::vector<Bytes> packets;
        std::vector<std::size_t> writes;  // segments in each write
    };
    // The 64 KiB case: 47 segments make 40 + 47 * 1380 = 64,900 bytes, and a 48th would make
    // 66,280, over the limit of 65,535, so 13 remain for a second write. In the interleaved case
    // no segment joins one from further back, since the order given must be kept. A repeated
    // segment does not continue the sequence and starts a write of its own.
    const std::vector<Case> cases{
        {"one flow in order", a_segments, {5}},
        {"IPv6", v6, {3}},
        {"two flows one after the other", joined({a_segments, b_segments}), {5, 3}},
        {"two flows interleaved", {a_segments[0], b_segments[0], a_segments[1], b_segments[1]}, {1, 1, 1, 1}},
        {"a gap in the sequence", {a_segments[0], a_segments[2], a_segments[3]}, {1, 2}},
        {"a segment again", {a_segments[0], a_segments[1], a_segments[1]}, {2, 1}},
        {"a shorter, pushed segment ends a run", joined({a_segments, a_more}), {5, 2}},
        {"a damaged segment goes alone", bad_checksum, {1, 1, 3}},
        {"another acknowledgement", other_ack, {2, 1, 2}},
        {"other TCP options", options_differ, {1, 2}},
        {"not data", {syn, udp, a_segments[0]}, {1, 1, 1}},
        {"no more than 64 KiB", long_run, {47, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::span<const std::uint8_t>> packets(c.packets.begin(), c.packets.end());
        std::vector<std::size_t> writes;
        std::vector<Bytes> split_back;
        // The callback plays the system's part: it decodes the header, splits the packet again and
        // records how many segments came out. An ASSERT inside it leaves only the callback, so the
        // comparisons after write_all still run.
        TcpCoalescer().write_all(packets, [&](std::span<const std::uint8_t> header_bytes, std::span<const std::uint8_t> packet) {
            ASSERT_EQ(header_bytes.size(), OFFLOAD_HEADER_SIZE);
            ASSERT_LE(packet.size(), 65535u);
            const OffloadHeader header = decode_offload_header(header_bytes.first<OFFLOAD_HEADER_SIZE>(), {true, true});
            // The splitter needs bytes it may change, and the callback is given a read-only view.
            Bytes copy(packet.begin(), packet.end());
            const auto pieces = split(header, copy);
            ASSERT_TRUE(pieces) << "the system would refuse it";
            writes.push_back(pieces->size());
            split_back.insert(split_back.end(), pieces->begin(), pieces->end());
        });
        EXPECT_EQ(writes, c.writes);
        // The comparison is byte for byte and in order, so ids, flags, options and checksums must
        // all survive joining, the checksum of the damaged segment included.
        EXPECT_TRUE(split_back == c.packets) << "the segments the system makes of the writes are the ones given";
    }
}

TEST(TcpCoalescer, AJoinedPacketCarriesTheOffloadHeaderAndThePseudoHeaderSum) {
    const TcpShape shape{.payload = 2500};
    const auto segments = segments_of(shape, 1000);
    std::vector<std::span<const std::uint8_t>> packets(segments.begin(), segments.end());
    int calls = 0;
    TcpCoalescer().write_all(packets, [&](std::span<const std::uint8_t> header_bytes, std::span<const std::uint8_t> bytes) {
        ++calls;
        const Bytes packet(bytes.begin(), bytes.end());
        // Bytes that are not filled in below must be zero in the header too.
        std::array<std::uint8_t, OFFLOAD_HEADER_SIZE> expected_header{};
        expected_header[0] = OFFLOAD_NEEDS_CHECKSUM;
        expected_header[1] = OFFLOAD_GSO_TCP4;
        // Here 40 is the 20-byte IPv4 header plus the 20-byte TCP header, the part repeated in
        // front of each segment.
        const std::uint16_t words[4] = {40, 1000, 20, 16};  // headers, segment size, checksum start and field
        std::memcpy(&expected_header[2], words, sizeof(words));
        EXPECT_TRUE(std::equal(header_bytes.begin(), header_bytes.end(), expected_header.begin()));
        // The inputs of 1,040, 1,040 and 540 bytes lose two of their three headers, which leaves
        // 2,540.
        EXPECT_EQ(packet.size(), 40 + 2500u);
        EXPECT_EQ(get16(packet, 2), packet.size());
        EXPECT_EQ(folded(naive_sum(Bytes(packet.begin(), packet.begin() + 20))), 0xffff);
        // Byte 20 + 13 holds the TCP flags. Only the last segment carried PSH, so the joined
        // packet must take it over from there.
        EXPECT_EQ(packet[33], ACK | PSH);
        // Byte 20 + 16 is the TCP checksum field. It holds the folded pseudo-header sum, not
        // inverted and with the length of the whole joined TCP part, because the header asks for
        // the checksum to be completed later.
        EXPECT_EQ(get16(packet, 36), folded(pseudo_sum(packet, 20, 6)));
    });
    // Without this count the test would also pass if the callback were not called at all.
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace ostrel
