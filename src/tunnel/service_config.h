#pragma once
// The service path's texts: the WireGuard configuration it writes, the "wg" dump it reads,
// and the argument lists of the programs it runs.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/process_runner.h"  // GATEWAY_QUERY
#include "tunnel/tunnel.h"

namespace ostrel {

inline constexpr std::string_view TUNNEL_NAME = "ostrel";
inline constexpr std::string_view SERVICE_NAME = "WireGuardTunnel$ostrel";
inline constexpr int PERSISTENT_KEEPALIVE_SECS = 25;
inline constexpr int SERVICE_STOP_POLLS = 500;

using Args = std::vector<std::string>;

// The configuration as WireGuard for Windows reads it; values are written unchanged.
std::string wireguard_config_text(const TunnelConfig& config);

// The IPv4 address of the endpoint's host in dotted-decimal form; none for a host name, an
// IPv6 endpoint or anything that is not an endpoint.
std::optional<std::string> relay_ipv4(std::string_view endpoint);

// The relay address named by the first "Endpoint" line of a configuration text.
std::optional<std::string> config_relay_ipv4(std::string_view config_text);

// The last non-blank line of an error output, without its line ending; else the default.
std::string command_error_text(std::string_view error_output, std::string_view default_text);

// The gateway printed by the gateway query: none when the output is blank or "0.0.0.0".
std::optional<std::string> gateway_from_output(std::string_view output);

// Figures of the first peer of a "wg show <name> dump" output; all zero when there is none.
TunnelStats parse_wg_dump(std::string_view dump, std::int64_t now_unix_secs);

Args gateway_query_args();
Args install_tunnel_args(const std::string& config_path);
Args uninstall_tunnel_args();
Args wg_dump_args();
Args route_pin_args(const std::string& relay, const std::string& gateway);
// Named with its gateway, so that another route to the relay stays.
Args route_unpin_args(const std::string& relay, const std::string& gateway);

// The relay and gateway of a pinned-route note "<relay> <gateway>\n", both IPv4 in
// dotted-decimal form; none for anything else.
std::optional<std::pair<std::string, std::string>> parse_pinned_route(std::string_view note);

}  // namespace ostrel
