#include "platform/udp_socket.h"

#include <unistd.h>

#include <cerrno>

#include "platform/os_error.h"
#include "platform/socket_convert.h"

namespace ostrel {
namespace {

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
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return PacketIo::nothing();
            // An ICMP error about an earlier datagram: the peer may come back, the socket is fine.
            if (errno == ECONNREFUSED || errno == EHOSTUNREACH || errno == ENETUNREACH) return PacketIo::dropped();
            return PacketIo::failed(last_os_error_text());
        }
        if (static_cast<std::size_t>(n) > buffer.size()) return PacketIo::dropped();
        return PacketIo::packet(static_cast<std::size_t>(n));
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
