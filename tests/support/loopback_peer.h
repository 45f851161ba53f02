#pragma once
// The other end of a UDP socket under test: a plain loopback socket (Linux). It answers whoever
// sent to it last.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/udp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "platform/ip_address.h"

namespace ostrel {

class LoopbackPeer {
public:
    LoopbackPeer() {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        socklen_t len = sizeof(a);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        timeval tv{5, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    }
    ~LoopbackPeer() { ::close(fd_); }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    SocketAddress address() const { return SocketAddress{*IpAddress::parse("127.0.0.1"), port_}; }
    // One datagram (waiting up to 5 s); "(nothing)" when none came.
    std::string receive() {
        char buffer[2048];
        socklen_t len = sizeof(peer_);
        const ssize_t n = ::recvfrom(fd_, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&peer_), &len);
        return n < 0 ? "(nothing)" : std::string(buffer, static_cast<std::size_t>(n));
    }
    void send(const std::string& d) {
        ::sendto(fd_, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&peer_), sizeof(peer_));
    }

    // Reads from now on may hold several datagrams that one segmented send carried.
    bool take_coalesced_reads() {
        const int on = 1;
        return ::setsockopt(fd_, SOL_UDP, UDP_GRO, &on, sizeof(on)) == 0;
    }
    // One read as it came (waiting up to 5 s): its bytes and the length of each datagram in it
    // (0 when it holds one datagram only); "(nothing)" when none came.
    struct Read {
        std::string bytes;
        int segment = 0;
    };
    Read receive_read() {
        std::string buffer(65536, '\0');
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
        iovec part{buffer.data(), buffer.size()};
        msghdr header{};
        header.msg_iov = &part;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof(control);
        const ssize_t n = ::recvmsg(fd_, &header, 0);
        if (n < 0) return {"(nothing)", 0};
        buffer.resize(static_cast<std::size_t>(n));
        Read read{std::move(buffer), 0};
        for (cmsghdr* c = CMSG_FIRSTHDR(&header); c != nullptr; c = CMSG_NXTHDR(&header, c)) {
            if (c->cmsg_level == SOL_UDP && c->cmsg_type == UDP_GRO) std::memcpy(&read.segment, CMSG_DATA(c), sizeof(int));
        }
        return read;
    }
    // `bytes` in one send that the system cuts into datagrams of `segment` bytes; whether it went.
    bool send_segmented(const std::string& bytes, std::uint16_t segment) {
        iovec part{const_cast<char*>(bytes.data()), bytes.size()};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(std::uint16_t))]{};
        msghdr header{};
        header.msg_name = &peer_;
        header.msg_namelen = sizeof(peer_);
        header.msg_iov = &part;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof(control);
        cmsghdr* c = CMSG_FIRSTHDR(&header);
        c->cmsg_level = SOL_UDP;
        c->cmsg_type = UDP_SEGMENT;
        c->cmsg_len = CMSG_LEN(sizeof(segment));
        std::memcpy(CMSG_DATA(c), &segment, sizeof(segment));
        return ::sendmsg(fd_, &header, 0) == static_cast<ssize_t>(bytes.size());
    }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
    sockaddr_in peer_{};
};

}  // namespace ostrel
