// Datagrams through the Windows socket, against a plain socket on the loopback.
#include <winsock2.h>
#include <windows.h>
// winsock2.h before windows.h

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/ip_address.h"
#include "platform/packet_io.h"
#include "platform/udp_socket.h"

namespace ostrel {
namespace {

// The far end: a plain Windows socket on 127.0.0.1 that answers whoever wrote to it.
class LoopbackPeer {
public:
    LoopbackPeer() {
        WSADATA data{};
        WSAStartup(MAKEWORD(2, 2), &data);
        s_ = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(s_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        int length = sizeof(addr);
        getsockname(s_, reinterpret_cast<sockaddr*>(&addr), &length);
        port_ = ntohs(addr.sin_port);
        const DWORD limit_ms = 5000;
        setsockopt(s_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit_ms), sizeof(limit_ms));
    }
    ~LoopbackPeer() {
        if (s_ != INVALID_SOCKET) closesocket(s_);
        WSACleanup();
    }
    SocketAddress address() const { return {*IpAddress::parse("127.0.0.1"), port_}; }
    // Frees the port: nobody listens on it any more.
    void close() {
        closesocket(s_);
        s_ = INVALID_SOCKET;
    }
    // Receives one datagram and sends `reply` back to its sender.
    std::string answer(const std::string& reply) {
        char buffer[2048];
        sockaddr_in from{};
        int length = sizeof(from);
        const int n = recvfrom(s_, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 0) return "<nothing>";
        sendto(s_, reply.data(), static_cast<int>(reply.size()), 0, reinterpret_cast<sockaddr*>(&from), length);
        return std::string(buffer, static_cast<std::size_t>(n));
    }

private:
    SOCKET s_ = INVALID_SOCKET;
    std::uint16_t port_ = 0;
};

std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A socket connected to `to` whose reads give up after `limit`; null, with the test failed, when
// a step does not succeed.
std::unique_ptr<UdpSocket> connected_socket(const SocketAddress& to, std::chrono::milliseconds limit) {
    auto socket = UdpSocket::bind_any(false);
    if (!socket) {
        ADD_FAILURE() << socket.error();
        return nullptr;
    }
    if (!(*socket)->connect(to) || !(*socket)->set_read_timeout(limit)) {
        ADD_FAILURE() << "the socket could not be connected or given its read time-out";
        return nullptr;
    }
    return std::move(socket).value();
}

TEST(UdpSocket, ExchangesDatagramsWithAConnectedPeer) {
    LoopbackPeer peer;
    const auto socket = connected_socket(peer.address(), std::chrono::milliseconds(5000));
    ASSERT_TRUE(socket);

    ASSERT_TRUE(socket->send(bytes_of("handshake initiation")));
    EXPECT_EQ(peer.answer("handshake response"), "handshake initiation");
    std::vector<std::uint8_t> buffer(64);
    auto n = socket->receive(buffer);
    ASSERT_EQ(n.kind, PacketIo::Kind::Packet) << n.error;
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n.length)), "handshake response");

    // A datagram larger than the buffer is dropped, not cut short.
    ASSERT_TRUE(socket->send(bytes_of("x")));
    peer.answer(std::string(100, 'y'));
    std::vector<std::uint8_t> small(10);
    EXPECT_EQ(socket->receive(small).kind, PacketIo::Kind::Dropped);
}

TEST(UdpSocket, AReadEndsAtItsTimeOut) {
    LoopbackPeer peer;
    const auto socket = connected_socket(peer.address(), std::chrono::milliseconds(50));
    ASSERT_TRUE(socket);
    std::vector<std::uint8_t> buffer(64);
    EXPECT_EQ(socket->receive(buffer).kind, PacketIo::Kind::Nothing);
}

TEST(UdpSocket, AnUnreachablePortIsNoFailureOfTheSocket) {
    // A port nobody listens on: the "port unreachable" answer must not end up as a read error.
    LoopbackPeer closed;
    const SocketAddress nobody = closed.address();
    const auto socket = connected_socket(nobody, std::chrono::milliseconds(200));
    ASSERT_TRUE(socket);
    ASSERT_TRUE(socket->ignore_unreachable_reports());
    closed.close();
    ASSERT_TRUE(socket->send(bytes_of("anyone?")));
    std::vector<std::uint8_t> buffer(64);
    const PacketIo first = socket->receive(buffer);
    EXPECT_EQ(first.kind, PacketIo::Kind::Nothing) << first.error;
}

// Windows offers no batched datagram calls: the batched interface is served by the plain ones,
// a datagram at a time, in order.
TEST(UdpSocket, BatchedCallsCarryDatagramsInOrder) {
    LoopbackPeer peer;
    const auto socket = connected_socket(peer.address(), std::chrono::milliseconds(5000));
    ASSERT_TRUE(socket);

    const std::string sent[] = {"d0", "d1", "d2"};
    const std::vector<std::span<const std::uint8_t>> datagrams = {bytes_of(sent[0]), bytes_of(sent[1]),
                                                                  bytes_of(sent[2])};
    EXPECT_EQ(socket->send_batch(datagrams), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(peer.answer("r" + std::to_string(i)), sent[i]);

    std::vector<std::uint8_t> storage(4 * 16);
    std::vector<std::span<std::uint8_t>> buffers;
    for (int i = 0; i < 4; ++i) buffers.push_back(std::span(storage).subspan(static_cast<std::size_t>(i) * 16, 16));
    std::vector<PacketIo> results(4);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(socket->receive_batch(buffers, results), 1u);
        ASSERT_EQ(results[0].kind, PacketIo::Kind::Packet) << results[0].error;
        EXPECT_EQ(std::string(storage.begin(), storage.begin() + static_cast<std::ptrdiff_t>(results[0].length)),
                  "r" + std::to_string(i));
    }
}

TEST(UdpSocket, BindsBothFamilies) {
    EXPECT_TRUE(UdpSocket::bind_any(false));
    EXPECT_TRUE(UdpSocket::bind_any(true));
}

}  // namespace
}  // namespace ostrel
