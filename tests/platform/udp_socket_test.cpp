// The Linux UDP socket's batched calls over loopback, against a plain socket as the peer.
#include "platform/udp_socket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/loopback_peer.h"

namespace ostrel {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// What the socket holds, in the order read, a few datagrams to a call: "(dropped)" for one that
// did not fit its buffer; ends at the first read that finds nothing.
std::vector<std::string> read_all(UdpSocket& socket, std::size_t per_call) {
    std::vector<Bytes> storage(per_call, Bytes(16));
    std::vector<std::span<std::uint8_t>> buffers(storage.begin(), storage.end());
    std::vector<PacketIo> results(per_call);
    std::vector<std::string> got;
    for (;;) {
        const std::size_t n = socket.receive_batch(buffers, results);
        EXPECT_GE(n, 1u);
        for (std::size_t i = 0; i < n; ++i) {
            if (results[i].kind == PacketIo::Kind::Nothing) return got;
            EXPECT_NE(results[i].kind, PacketIo::Kind::Failed) << results[i].error;
            if (results[i].kind == PacketIo::Kind::Dropped) got.push_back("(dropped)");
            if (results[i].kind == PacketIo::Kind::Packet) got.emplace_back(storage[i].begin(), storage[i].begin() + static_cast<std::ptrdiff_t>(results[i].length));
        }
    }
}

TEST(UdpSocket, BatchedCallsKeepTheOrderAndDropOnlyWhatCannotGo) {
    // One datagram to a call (the plain calls) and several (sendmmsg, recvmmsg).
    for (const std::size_t per_call : {std::size_t{1}, std::size_t{8}}) {
        SCOPED_TRACE(per_call);
        LoopbackPeer peer;
        auto made = UdpSocket::bind_any(false);
        ASSERT_TRUE(made.ok());
        auto& socket = **made;
        ASSERT_TRUE(socket.connect(peer.address()).ok());
        ASSERT_TRUE(socket.set_read_timeout(std::chrono::milliseconds(200)).ok());

        // Too long for any datagram: refused by the system, and the rest still go.
        const std::vector<Bytes> out = {bytes("d0"), bytes("d1"), Bytes(70000, 'x'), bytes("d2"), bytes("d3")};
        const std::vector<std::span<const std::uint8_t>> datagrams(out.begin(), out.end());
        EXPECT_EQ(socket.send_batch(datagrams), 4u);
        for (const char* expected : {"d0", "d1", "d2", "d3"}) EXPECT_EQ(peer.receive(), expected);

        for (const char* reply : {"r0", "a reply longer than sixteen bytes", "r1", "r2"}) peer.send(reply);
        EXPECT_EQ(read_all(socket, per_call), (std::vector<std::string>{"r0", "(dropped)", "r1", "r2"}));
    }
}

}  // namespace
}  // namespace ostrel
