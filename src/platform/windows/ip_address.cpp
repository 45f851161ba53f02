#include "platform/ip_address.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>
#include <memory>

#include "platform/os_error.h"
#include "platform/windows/winsock.h"

namespace ostrel {

std::optional<IpAddress> IpAddress::parse(std::string_view text) {
    const std::string s(text);
    IpAddress ip;
    if (s.find('\0') != std::string::npos) return std::nullopt;
    if (inet_pton(AF_INET, s.c_str(), ip.bytes.data()) == 1) return ip;
    ip.v6 = true;
    if (inet_pton(AF_INET6, s.c_str(), ip.bytes.data()) == 1) return ip;
    return std::nullopt;
}

std::string IpAddress::text() const {
    char buffer[INET6_ADDRSTRLEN] = {};
    inet_ntop(v6 ? AF_INET6 : AF_INET, bytes.data(), buffer, sizeof(buffer));
    return buffer;
}

std::string SocketAddress::text() const {
    const std::string host = ip.v6 ? "[" + ip.text() + "]" : ip.text();
    return host + ":" + std::to_string(port);
}

Result<std::vector<SocketAddress>> resolve_host(const std::string& host, std::uint16_t port) {
    if (auto ready = win::winsock_ready(); !ready) return fail(std::move(ready.error()));
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    // getaddrinfo answers with a Windows sockets error code, which has a system text.
    const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0) return fail(os_error_text(rc));
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(found, &freeaddrinfo);
    std::vector<SocketAddress> addresses;
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        SocketAddress sa;
        sa.port = port;
        if (a->ai_family == AF_INET) {
            std::memcpy(sa.ip.bytes.data(), &reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr, 4);
        } else if (a->ai_family == AF_INET6) {
            sa.ip.v6 = true;
            std::memcpy(sa.ip.bytes.data(), &reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr, 16);
        } else {
            continue;
        }
        addresses.push_back(sa);
    }
    return addresses;
}

}  // namespace ostrel
