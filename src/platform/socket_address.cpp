/*
 * Carries addresses between text, the program's own form and the socket structures. The own form
 * is a `v6` flag and bytes in network order, of which IPv4 uses the first four and IPv6 sixteen,
 * so they are copied as they are; the port is kept in host order and swapped only on the way into
 * a structure.
 */
#include <cstring>
#include <string>

#include "platform/socket_convert.h"

// Address texts and conversions on the sockets API, the same on Linux and Windows.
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
    // The brackets keep the colons of an IPv6 address apart from the one before the port:
    // "[::1]:443".
    const std::string host = ip.v6 ? "[" + ip.text() + "]" : ip.text();
    return host + ":" + std::to_string(port);
}

socklen_t to_sockaddr(const SocketAddress& address, sockaddr_storage& storage) {
    // Clears the fields that are not set below, such as the IPv6 flow information and scope.
    storage = {};
    if (address.ip.v6) {
        auto* sa = reinterpret_cast<sockaddr_in6*>(&storage);
        sa->sin6_family = AF_INET6;
        sa->sin6_port = htons(address.port);
        std::memcpy(&sa->sin6_addr, address.ip.bytes.data(), 16);
        return sizeof(sockaddr_in6);
    }
    auto* sa = reinterpret_cast<sockaddr_in*>(&storage);
    sa->sin_family = AF_INET;
    sa->sin_port = htons(address.port);
    std::memcpy(&sa->sin_addr, address.ip.bytes.data(), 4);
    return sizeof(sockaddr_in);
}

socklen_t any_sockaddr(bool v6, sockaddr_storage& storage) {
    SocketAddress any;
    any.ip.v6 = v6;  // all-zero bytes: the unspecified address
    return to_sockaddr(any, storage);
}

// Keeps the answer's order and duplicates, and a null answer gives an empty list. The port comes
// from the argument, not from the answer, which is only read and not freed here.
std::vector<SocketAddress> from_addrinfo(const addrinfo* answer, std::uint16_t port) {
    std::vector<SocketAddress> addresses;
    for (const addrinfo* a = answer; a != nullptr; a = a->ai_next) {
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
