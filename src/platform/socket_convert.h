#pragma once
// Between our addresses and those of the sockets API, which Linux and Windows share.
// "os_sockets.h" is the system's own (linux/ or windows/, chosen by CMake).

#include <cstdint>
#include <vector>

#include "os_sockets.h"
#include "platform/ip_address.h"

namespace ostrel {

// The address in the API's form; returns its length.
socklen_t to_sockaddr(const SocketAddress& address, sockaddr_storage& storage);

// Any local address of the family with port 0 ("0.0.0.0:0" or "[::]:0"); returns its length.
socklen_t any_sockaddr(bool v6, sockaddr_storage& storage);

// The IPv4 and IPv6 entries of a name lookup's answer, each with the port.
std::vector<SocketAddress> from_addrinfo(const addrinfo* answer, std::uint16_t port);

}  // namespace ostrel
