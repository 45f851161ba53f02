// UDP segmentation offload on Linux: which datagrams one send carries, and sends and receives
// through real sockets over loopback, where a segmented send arrives as one coalesced read at a
// receiver that takes those.
#include "platform/linux/udp_offload.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <string>
#include <vector>

#include "platform/linux/linux_udp_socket.h"
#include "support/loopback_peer.h"

namespace ostrel {
namespace {

using udp_offload::MAX_SEGMENTS;
using udp_offload::run_length;
using Datagrams = std::vector<std::span<const std::uint8_t>>;

// Datagrams of these lengths (their bytes do not matter here).
Datagrams of_lengths(const std::vector<std::size_t>& lengths) {
    static const std::vector<std::uint8_t> bytes(80000);
    Datagrams datagrams;
    for (const std::size_t length : lengths) datagrams.emplace_back(bytes.data(), length);
    return datagrams;
}

TEST(UdpOffload, RunsAreDatagramsOfOneLengthWithAShorterLastWithinTheLimits) {
    struct Case {
        const char* what;
        std::vector<std::size_t> lengths;
        std::size_t first;
        std::size_t run;
    };
    const std::vector<Case> cases = {
        {"equal lengths", {100, 100, 100, 100}, 0, 4},
        {"a shorter one ends the run", {100, 100, 60, 100}, 0, 3},
        {"a longer one starts the next", {100, 100, 200, 200}, 0, 2},
        {"the next run", {100, 100, 200, 200}, 2, 2},
        {"a shorter first stands alone", {60, 100}, 0, 1},
        {"an empty datagram goes alone", {100, 0, 100}, 1, 1},
        {"and ends the run before it", {100, 100, 0}, 0, 2},
        {"the last datagram", {100, 100}, 1, 1},
        {"nothing left", {100}, 1, 0},
        {"at most the segment limit", std::vector<std::size_t>(MAX_SEGMENTS + 6, 10), 0, MAX_SEGMENTS},
        {"at most the byte limit", std::vector<std::size_t>(50, 1452), 0, 45},  // 45 x 1452 = 65,340
        {"a datagram over the limit goes alone", {70000, 70000}, 0, 1},
        {"exactly the byte limit", {32753, 32753, 1}, 0, 3},  // 65,507 bytes
        {"one byte over it", {32753, 32753, 2}, 0, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run_length(of_lengths(c.lengths), c.first), c.run) << c.what;
    }
}

// A datagram's bytes: its number, repeated, so that a swap or a wrong cut shows.
std::string numbered(std::size_t number, std::size_t length) { return std::string(length, static_cast<char>('A' + number % 50)); }

std::unique_ptr<LinuxUdpSocket> offloading_socket(LoopbackPeer& peer, bool refuse_segmentation = false) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    EXPECT_GE(fd, 0);
    // Without UDP checksums the system refuses segmented sends (EINVAL).
    const int on = 1;
    if (refuse_segmentation) {
        EXPECT_EQ(::setsockopt(fd, SOL_SOCKET, SO_NO_CHECK, &on, sizeof(on)), 0);
    }
    auto socket = std::make_unique<LinuxUdpSocket>(Fd(fd));
    EXPECT_TRUE(socket->connect(peer.address()).ok());
    EXPECT_TRUE(socket->set_read_timeout(std::chrono::milliseconds(200)).ok());
    socket->use_offloads();
    return socket;
}

TEST(UdpOffload, RunsLeaveInOneSendEachAndArriveWholeAndInOrder) {
    // Runs: 3 x 1000 with a 600 at the end; 2 x 1000; a longer one alone; one over any limit
    // (dropped); a short one alone.
    const std::vector<std::size_t> lengths = {1000, 1000, 1000, 600, 1000, 1000, 1200, 70000, 50};
    std::vector<std::string> out;
    for (std::size_t i = 0; i < lengths.size(); ++i) out.push_back(numbered(i, lengths[i]));
    Datagrams datagrams;
    for (const auto& d : out) datagrams.emplace_back(reinterpret_cast<const std::uint8_t*>(d.data()), d.size());

    {  // As the wire carries them: one read per send at a receiver that takes coalesced reads.
        LoopbackPeer peer;
        ASSERT_TRUE(peer.take_coalesced_reads());
        auto socket = offloading_socket(peer);
        EXPECT_EQ(socket->send_batch(datagrams), lengths.size() - 1);
        EXPECT_TRUE(socket->segmenting());
        const std::vector<std::pair<std::string, int>> expected = {
            {out[0] + out[1] + out[2] + out[3], 1000}, {out[4] + out[5], 1000}, {out[6], 0}, {out[8], 0}};
        for (const auto& [bytes, segment] : expected) {
            const auto read = peer.receive_read();
            EXPECT_EQ(read.bytes, bytes);
            EXPECT_EQ(read.segment, segment);
        }
    }
    // As a plain receiver sees them, also where the system refuses segmented sends: the first
    // refusal is remembered and the runs go one datagram to a message.
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused);
        LoopbackPeer peer;
        auto socket = offloading_socket(peer, refused);
        for (int batch = 0; batch < 2; ++batch) {
            EXPECT_EQ(socket->send_batch(datagrams), lengths.size() - 1);
            for (std::size_t i = 0; i < out.size(); ++i) {
                if (i == 7) continue;  // over the limit
                EXPECT_EQ(peer.receive(), out[i]) << i;
            }
            EXPECT_EQ(socket->segmenting(), !refused);
        }
    }
}

TEST(UdpOffload, CoalescedReadsAreCutIntoTheirDatagramsInOrder) {
    // Two runs and a datagram alone between them: 700, 700, 700, 300 | 20 | 400, 400, 400.
    const std::vector<std::pair<std::vector<std::size_t>, std::uint16_t>> sends = {
        {{700, 700, 700, 300}, 700}, {{20}, 0}, {{400, 400, 400}, 400}};
    struct Case {
        std::size_t per_call;     // buffers per receive call: fewer than a run holds, or more
        std::size_t buffer_size;  // a buffer too small for the 700s drops them
    };
    for (const Case c : {Case{1, 1600}, Case{2, 1600}, Case{16, 1600}, Case{3, 500}}) {
        SCOPED_TRACE(testing::Message() << c.per_call << " buffers of " << c.buffer_size);
        LoopbackPeer peer;
        auto socket = offloading_socket(peer);
        ASSERT_TRUE(socket->coalescing());
        ASSERT_TRUE(socket->send(std::vector<std::uint8_t>{1}).ok());  // so that the peer knows us
        ASSERT_EQ(peer.receive(), std::string(1, '\1'));
        std::vector<std::string> expected;
        std::size_t number = 0;
        for (const auto& [lengths, segment] : sends) {
            std::string bytes;
            for (const std::size_t length : lengths) {
                const std::string d = numbered(number++, length);
                bytes += d;
                expected.push_back(length > c.buffer_size ? "(dropped)" : d);
            }
            if (segment > 0) {
                ASSERT_TRUE(peer.send_segmented(bytes, segment));
            } else {
                peer.send(bytes);
            }
        }

        std::vector<std::vector<std::uint8_t>> storage(c.per_call, std::vector<std::uint8_t>(c.buffer_size));
        std::vector<std::span<std::uint8_t>> buffers(storage.begin(), storage.end());
        std::vector<PacketIo> results(c.per_call);
        std::vector<std::string> got;
        while (got.size() < expected.size()) {
            const std::size_t n = socket->receive_batch(buffers, results);
            ASSERT_GE(n, 1u);
            ASSERT_LE(n, c.per_call);
            ASSERT_NE(results[0].kind, PacketIo::Kind::Nothing) << "after " << got.size();
            for (std::size_t i = 0; i < n; ++i) {
                ASSERT_NE(results[i].kind, PacketIo::Kind::Failed) << results[i].error;
                if (results[i].kind == PacketIo::Kind::Dropped) got.push_back("(dropped)");
                if (results[i].kind == PacketIo::Kind::Packet) {
                    got.emplace_back(storage[i].begin(), storage[i].begin() + static_cast<std::ptrdiff_t>(results[i].length));
                }
            }
        }
        EXPECT_EQ(got, expected);
        // Nothing more: the read time-out passes.
        EXPECT_EQ(socket->receive_batch(buffers, results), 1u);
        EXPECT_EQ(results[0].kind, PacketIo::Kind::Nothing);
    }
}

TEST(UdpOffload, SingleReceivesTakeACoalescedReadOneDatagramAtATime) {
    LoopbackPeer peer;
    auto socket = offloading_socket(peer);
    ASSERT_TRUE(socket->send(std::vector<std::uint8_t>{1}).ok());
    ASSERT_EQ(peer.receive(), std::string(1, '\1'));
    ASSERT_TRUE(peer.send_segmented(numbered(0, 100) + numbered(1, 100) + numbered(2, 30), 100));
    std::vector<std::uint8_t> buffer(1600);
    for (const auto& expected : {numbered(0, 100), numbered(1, 100), numbered(2, 30)}) {
        const PacketIo read = socket->receive(buffer);
        ASSERT_EQ(read.kind, PacketIo::Kind::Packet);
        EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(read.length)), expected);
    }
}

}  // namespace
}  // namespace ostrel
