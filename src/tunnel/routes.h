#pragma once
// Routes and DNS servers around the embedded tunnel, set and undone by outside commands.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "platform/ip_address.h"
#include "platform/tun_device.h"
#include "tunnel/commands.h"

namespace ostrel {

// Together they cover every IPv4 address and win over the default route by being more specific.
inline constexpr std::array<std::string_view, 2> HalfDefaultRoutes{"0.0.0.0/1", "128.0.0.0/1"};

struct EmbeddedRoutes {
    std::uint32_t if_index = 0;
    IpAddress relay;
};

// Pins a host route to the relay through the current default gateway, routes all IPv4 into the
// adapter and sets its IPv4 DNS servers. When a route into the adapter cannot be added, what was
// already set is removed again before the error is returned.
Result<EmbeddedRoutes> embedded_routes_up(const TunDevice& adapter, const IpAddress& relay,
                                          const std::vector<std::string>& dns, const CommandRunner& runner);

// Removes all of it; every step runs, every outcome is ignored.
void embedded_routes_down(const EmbeddedRoutes& routes, const CommandRunner& runner);

}  // namespace ostrel
