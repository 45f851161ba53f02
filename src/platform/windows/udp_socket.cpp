#include "platform/udp_socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>

#include "platform/os_error.h"
#include "platform/windows/winsock.h"

namespace ostrel {
namespace {

std::string last_socket_error_text() { return os_error_text(WSAGetLastError()); }

class WindowsUdpSocket final : public UdpSocket {
public:
    explicit WindowsUdpSocket(SOCKET s) : s_(s) {}
    ~WindowsUdpSocket() override { closesocket(s_); }

    Status<> connect(const SocketAddress& peer) override {
        sockaddr_storage storage{};
        int length = 0;
        if (peer.ip.v6) {
            auto* sa = reinterpret_cast<sockaddr_in6*>(&storage);
            sa->sin6_family = AF_INET6;
            sa->sin6_port = htons(peer.port);
            std::memcpy(&sa->sin6_addr, peer.ip.bytes.data(), 16);
            length = sizeof(sockaddr_in6);
        } else {
            auto* sa = reinterpret_cast<sockaddr_in*>(&storage);
            sa->sin_family = AF_INET;
            sa->sin_port = htons(peer.port);
            std::memcpy(&sa->sin_addr, peer.ip.bytes.data(), 4);
            length = sizeof(sockaddr_in);
        }
        if (::connect(s_, reinterpret_cast<sockaddr*>(&storage), length) != 0) return fail(last_socket_error_text());
        return ok_status();
    }

    Status<> set_read_timeout(std::chrono::milliseconds timeout) override {
        const DWORD ms = static_cast<DWORD>(timeout.count());  // Windows takes milliseconds
        if (setsockopt(s_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof(ms)) != 0) {
            return fail(last_socket_error_text());
        }
        return ok_status();
    }

    Status<> send(std::span<const std::uint8_t> datagram) override {
        if (::send(s_, reinterpret_cast<const char*>(datagram.data()), static_cast<int>(datagram.size()), 0) ==
            SOCKET_ERROR) {
            return fail(last_socket_error_text());
        }
        return ok_status();
    }

    Result<std::size_t> receive(std::span<std::uint8_t> buffer) override {
        const int n = ::recv(s_, reinterpret_cast<char*>(buffer.data()), static_cast<int>(buffer.size()), 0);
        if (n == SOCKET_ERROR) {
            if (WSAGetLastError() == WSAEMSGSIZE) return fail("datagram larger than the buffer");
            return fail(last_socket_error_text());
        }
        return static_cast<std::size_t>(n);
    }

private:
    SOCKET s_;
};

}  // namespace

Result<std::unique_ptr<UdpSocket>> UdpSocket::bind_any(bool v6) {
    if (auto ready = win::winsock_ready(); !ready) return fail(std::move(ready.error()));
    // WSA_FLAG_OVERLAPPED: without it the read time-out never takes effect.
    // WSA_FLAG_NO_HANDLE_INHERIT: children started meanwhile do not hold the socket.
    const SOCKET s = WSASocketW(v6 ? AF_INET6 : AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0,
                                WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) return fail(last_socket_error_text());
    sockaddr_storage storage{};
    int length = 0;
    if (v6) {
        auto* sa = reinterpret_cast<sockaddr_in6*>(&storage);
        sa->sin6_family = AF_INET6;
        sa->sin6_addr = in6addr_any;
        length = sizeof(sockaddr_in6);
    } else {
        auto* sa = reinterpret_cast<sockaddr_in*>(&storage);
        sa->sin_family = AF_INET;
        sa->sin_addr.s_addr = htonl(INADDR_ANY);
        length = sizeof(sockaddr_in);
    }
    if (::bind(s, reinterpret_cast<sockaddr*>(&storage), length) != 0) {
        const int code = WSAGetLastError();
        closesocket(s);
        return fail(os_error_text(code));
    }
    return std::unique_ptr<UdpSocket>(std::make_unique<WindowsUdpSocket>(s));
}

}  // namespace ostrel
