#pragma once
// Routes and DNS servers around the embedded tunnel, set and undone by outside commands.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "platform/ip_address.h"
#include "platform/route_table.h"
#include "platform/tun_device.h"
#include "tunnel/commands.h"

namespace ostrel {

// Together they cover every address of their family and win over the default route by being
// more specific. Both families go into the tunnel, so that no traffic takes the old route.
inline constexpr std::array<std::string_view, 2> HalfDefaultRoutes{"0.0.0.0/1", "128.0.0.0/1"};
inline constexpr std::array<std::string_view, 2> HalfDefaultRoutesV6{"::/1", "8000::/1"};

// The host route that keeps the relay's own datagrams on the previous default gateway.
struct RelayRoute {
    IpAddress relay;
    std::string gateway;
    std::uint32_t gateway_if = 0;  // IPv6: the interface the gateway lies on; 0 for IPv4
    bool operator==(const RelayRoute&) const = default;
};

// One outside command line.
struct CommandLine {
    std::string program;
    std::vector<std::string> args;
};
CommandLine relay_route_add(const RelayRoute& route);
CommandLine relay_route_delete(const RelayRoute& route);

// The route record's part in a start: the relay route is written down before it is added, so
// that a run ending in between (a crash, a quit that could not wait) leaves no route that no
// record names (removing a route that is not there is harmless); it is taken back when this
// start did not add the route after all.
struct PinRecord {
    std::function<Status<>(const RelayRoute&)> record;
    std::function<void()> forget;
};

struct EmbeddedRoutes {
    std::uint32_t if_index = 0;
    IpAddress relay;
    // The relay route this start added; none when an equal route was there before (it belongs
    // to someone else and stays).
    std::optional<RelayRoute> pinned;
};

// Pins a host route to the relay through the current default gateway of its family, routes all
// IPv4 and IPv6 into the adapter and sets its DNS servers. Without the relay route the relay's
// own datagrams would loop into the tunnel, so a start that cannot pin it (or record it) fails.
// Whatever a failed call had set is removed again before the error is returned.
Result<EmbeddedRoutes> embedded_routes_up(const TunDevice& adapter, const IpAddress& relay,
                                          const std::vector<std::string>& dns, const CommandRunner& runner,
                                          const PinRecord& pin_record);

// Whether every half-default route of both families is among the routes of the tunnel adapter:
// while one is missing (removed from outside), part of the traffic leaves outside the tunnel.
bool half_routes_in_place(const std::vector<RoutePrefix>& adapter_routes);
inline constexpr const char* ROUTES_REMOVED_TEXT =
    "the tunnel's routes were removed from outside: traffic no longer goes through the tunnel";

// Removes what `embedded_routes_up` set; every step runs, every outcome is ignored.
void embedded_routes_down(const EmbeddedRoutes& routes, const CommandRunner& runner);

}  // namespace ostrel
