#include "platform/udp_socket.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/os_error.h"
#include "platform/socket_convert.h"

namespace ostrel {
namespace {

// Datagrams per system call of the batched calls: their headers live on the stack.
constexpr std::size_t kMaxBatch = 64;

// What a failed receive means, from errno.
PacketIo receive_error() {
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return PacketIo::nothing();
    // An ICMP error about an earlier datagram: the peer may come back, the socket is fine.
    if (errno == ECONNREFUSED || errno == EHOSTUNREACH || errno == ENETUNREACH) return PacketIo::dropped();
    return PacketIo::failed(last_os_error_text());
}

class LinuxUdpSocket final : public UdpSocket {
public:
    explicit LinuxUdpSocket(int fd) : fd_(fd) {}
    ~LinuxUdpSocket() override { ::close(fd_); }

    Status<> connect(const SocketAddress& peer) override {
        sockaddr_storage storage{};
        const socklen_t length = to_sockaddr(peer, storage);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&storage), length) != 0) return fail(last_os_error_text());
        return ok_status();
    }

    Status<> set_read_timeout(std::chrono::milliseconds timeout) override {
        timeval tv{};
        tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
        tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
        if (::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv)) != 0) return fail(last_os_error_text());
        return ok_status();
    }

    Status<> send(std::span<const std::uint8_t> datagram) override {
        if (::send(fd_, datagram.data(), datagram.size(), MSG_NOSIGNAL) < 0) return fail(last_os_error_text());
        return ok_status();
    }

    Status<> ignore_unreachable_reports() override { return ok_status(); }

    PacketIo receive(std::span<std::uint8_t> buffer) override {
        const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), MSG_TRUNC);
        if (n < 0) return receive_error();
        if (static_cast<std::size_t>(n) > buffer.size()) return PacketIo::dropped();
        return PacketIo::packet(static_cast<std::size_t>(n));
    }

    // recvmmsg: the read time-out applies to the wait for the first datagram only
    // (MSG_WAITFORONE); an error after some datagrams is reported by the next call.
    std::size_t receive_batch(std::span<const std::span<std::uint8_t>> buffers,
                              std::span<PacketIo> results) override {
        const std::size_t count = std::min({buffers.size(), results.size(), kMaxBatch});
        if (count <= 1) return UdpSocket::receive_batch(buffers, results);
        std::array<mmsghdr, kMaxBatch> messages{};
        std::array<iovec, kMaxBatch> parts{};
        for (std::size_t i = 0; i < count; ++i) {
            parts[i] = {buffers[i].data(), buffers[i].size()};
            messages[i].msg_hdr.msg_iov = &parts[i];
            messages[i].msg_hdr.msg_iovlen = 1;
        }
        const int n = ::recvmmsg(fd_, messages.data(), static_cast<unsigned>(count), MSG_WAITFORONE, nullptr);
        if (n <= 0) {
            results[0] = n == 0 ? PacketIo::nothing() : receive_error();
            return 1;
        }
        for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
            const bool cut = (messages[i].msg_hdr.msg_flags & MSG_TRUNC) != 0;
            results[i] = cut ? PacketIo::dropped() : PacketIo::packet(messages[i].msg_len);
        }
        return static_cast<std::size_t>(n);
    }

    // sendmmsg: it stops at the first datagram that fails; that one is dropped, and the call goes
    // on with the next.
    std::size_t send_batch(std::span<const std::span<const std::uint8_t>> datagrams) override {
        if (datagrams.size() <= 1) return UdpSocket::send_batch(datagrams);
        std::size_t sent = 0;
        std::size_t next = 0;
        while (next < datagrams.size()) {
            const std::size_t count = std::min(datagrams.size() - next, kMaxBatch);
            std::array<mmsghdr, kMaxBatch> messages{};
            std::array<iovec, kMaxBatch> parts{};
            for (std::size_t i = 0; i < count; ++i) {
                const auto& datagram = datagrams[next + i];
                parts[i] = {const_cast<std::uint8_t*>(datagram.data()), datagram.size()};
                messages[i].msg_hdr.msg_iov = &parts[i];
                messages[i].msg_hdr.msg_iovlen = 1;
            }
            const int n = ::sendmmsg(fd_, messages.data(), static_cast<unsigned>(count), MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                next += static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                ++next;  // the first datagram failed: dropped
            }
        }
        return sent;
    }

private:
    int fd_;
};

}  // namespace

Result<std::unique_ptr<UdpSocket>> UdpSocket::bind_any(bool v6) {
    const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail(last_os_error_text());
    sockaddr_storage storage{};
    const socklen_t length = any_sockaddr(v6, storage);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0) {
        const int code = errno;
        ::close(fd);
        return fail(os_error_text(code));
    }
    return std::unique_ptr<UdpSocket>(std::make_unique<LinuxUdpSocket>(fd));
}

}  // namespace ostrel
