#pragma once
// Checks of the values of a TunnelConfig that come from the service, before they are used.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "platform/ip_address.h"
#include "platform/tun_device.h"

namespace ostrel {

inline constexpr const char* TUNNEL_NAME = "ostrel";
inline constexpr int TUN_MTU = 1420;

// A relay endpoint checked but not yet resolved: an IP literal, or a host name to look up.
struct RelayEndpoint {
    std::optional<SocketAddress> literal;
    std::string host;
    std::uint16_t port = 0;
};

// The endpoint's checks alone, without a look-up.
Result<RelayEndpoint> parse_relay_endpoint(const std::string& endpoint);

// The relay's socket address: an IPv4 literal, a host name, or an IPv6 literal in square
// brackets, then ":" and a port from 1 to 65535. The first address a name resolves to is used.
Result<SocketAddress> resolve_relay(const std::string& endpoint);

// The adapter: name, MTU and the tunnel addresses (one IPv4, any number of IPv6).
Result<TunSpec> adapter_spec(const std::vector<std::string>& addresses);

}  // namespace ostrel
