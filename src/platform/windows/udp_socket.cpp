/*
 * Opens UDP sockets through Winsock and hands them out behind the UdpSocket interface. bind_any
 * starts Winsock, creates the socket and binds it, and only a socket that passed these steps is
 * wrapped in the class, whose destructor closes it. The set-up calls and send report a failure as
 * the system's text for the last socket error, while receive sorts its errors into nothing,
 * dropped and failed. Since send names no address, connect has to set the peer first.
 */
#include "platform/udp_socket.h"

#include "platform/os_error.h"
#include "platform/socket_convert.h"
#include "platform/windows/winsock.h"
// After winsock2.h, which it needs.
#include <mswsock.h>

namespace ostrel {
namespace {

std::string last_socket_error_text() { return os_error_text(WSAGetLastError()); }

class WindowsUdpSocket final : public UdpSocket {
public:
    explicit WindowsUdpSocket(SOCKET s) : s_(s) {}
    ~WindowsUdpSocket() override { closesocket(s_); }

    Status<> connect(const SocketAddress& peer) override {
        sockaddr_storage storage{};
        // The storage has room for either address family; the length tells connect how much of it
        // counts.
        const socklen_t length = to_sockaddr(peer, storage);
        if (::connect(s_, reinterpret_cast<sockaddr*>(&storage), length) != 0) return fail(last_socket_error_text());
        return ok_status();
    }

    Status<> set_read_timeout(std::chrono::milliseconds timeout) override {
        // Zero makes recv wait without limit, so a time-out of 0 ms means blocking, not polling.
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

    Status<> ignore_unreachable_reports() override {
        // Without this, an ICMP "port unreachable" makes the next recv fail with WSAECONNRESET.
        BOOL report = FALSE;
        // WSAIoctl demands this pointer when no OVERLAPPED structure is passed, although the count
        // is not used.
        DWORD returned = 0;
        if (WSAIoctl(s_, SIO_UDP_CONNRESET, &report, sizeof(report), nullptr, 0, &returned, nullptr, nullptr) ==
            SOCKET_ERROR) {
            return fail(last_socket_error_text());
        }
        return ok_status();
    }

    PacketIo receive(std::span<std::uint8_t> buffer) override {
        const int n = ::recv(s_, reinterpret_cast<char*>(buffer.data()), static_cast<int>(buffer.size()), 0);
        // Zero is a packet too, as a UDP datagram may be empty; only SOCKET_ERROR leads to the
        // error codes.
        if (n != SOCKET_ERROR) return PacketIo::packet(static_cast<std::size_t>(n));
        switch (const int code = WSAGetLastError()) {
            // No datagram came within the time allowed, or the wait was interrupted; the socket is
            // still usable.
            case WSAETIMEDOUT:
            case WSAEWOULDBLOCK:
            case WSAEINTR: return PacketIo::nothing();
            // These concern one datagram or an earlier send rather than the socket itself:
            // WSAEMSGSIZE means the datagram was longer than the buffer.
            case WSAEMSGSIZE:
            case WSAECONNRESET:
            case WSAENETRESET:
            case WSAEHOSTUNREACH:
            case WSAENETUNREACH: return PacketIo::dropped();
            default: return PacketIo::failed(os_error_text(code));
        }
    }

private:
    SOCKET s_;
};

}  // namespace

Result<std::unique_ptr<UdpSocket>> UdpSocket::bind_any(bool v6) {
    // Without a started Winsock, WSASocketW would fail with WSANOTINITIALISED.
    if (auto ready = win::winsock_ready(); !ready) return fail(std::move(ready.error()));
    // WSA_FLAG_OVERLAPPED: without it the read time-out never takes effect.
    // WSA_FLAG_NO_HANDLE_INHERIT: children started meanwhile do not hold the socket.
    const SOCKET s = WSASocketW(v6 ? AF_INET6 : AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0,
                                WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) return fail(last_socket_error_text());
    sockaddr_storage storage{};
    const socklen_t length = any_sockaddr(v6, storage);
    if (::bind(s, reinterpret_cast<sockaddr*>(&storage), length) != 0) {
        // Read before closesocket, which may overwrite the thread's last error.
        const int code = WSAGetLastError();
        closesocket(s);
        return fail(os_error_text(code));
    }
    return std::unique_ptr<UdpSocket>(std::make_unique<WindowsUdpSocket>(s));
}

}  // namespace ostrel
