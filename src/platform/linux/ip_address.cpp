/*
 * Looks a host up with getaddrinfo, IPv4 and IPv6 alike, and pairs the results with the caller's
 * port.
 */
#include "platform/ip_address.h"

#include <memory>

#include "platform/socket_convert.h"

namespace ostrel {

Result<std::vector<SocketAddress>> resolve_host(const std::string& host, std::uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Naming one socket type keeps getaddrinfo from repeating each address per type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0) return fail(std::string(gai_strerror(rc)));
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(found, &freeaddrinfo);
    return from_addrinfo(found, port);
}

}  // namespace ostrel
