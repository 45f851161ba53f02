#include "tunnel/routes.h"

#include "common/utf8.h"

namespace ostrel {
namespace {

using Args = std::vector<std::string>;

std::string interface_arg(std::string_view prefix, std::uint32_t index) {
    return std::string(prefix) + std::to_string(index);
}

// The next hop of the default route; none when the query fails or finds none.
std::optional<std::string> default_gateway(const CommandRunner& runner) {
    auto out = run_command(runner, "powershell",
                           {"-NoProfile", "-NonInteractive", "-Command", std::string(GATEWAY_QUERY)});
    if (!out) return std::nullopt;
    const std::string_view gateway = trim_white_space(*out);
    if (gateway.empty() || gateway == "0.0.0.0") return std::nullopt;
    return std::string(gateway);
}

Args half_route_args(std::string_view verb, std::string_view prefix, std::uint32_t index) {
    Args args{"interface", "ipv4", std::string(verb), "route", "prefix=" + std::string(prefix),
              interface_arg("interface=", index)};
    if (verb == "add") args.emplace_back("metric=1");
    args.emplace_back("store=active");
    return args;
}

void delete_relay_route(const IpAddress& relay, const CommandRunner& runner) {
    (void)run_command(runner, "route", {"delete", relay.text()});
}

void set_dns_servers(const std::vector<std::string>& dns, std::uint32_t index, const CommandRunner& runner) {
    std::size_t k = 0;
    for (const auto& entry : dns) {
        const auto address = IpAddress::parse(entry);
        if (!address || address->v6) continue;
        ++k;
        if (k == 1) {
            (void)run_command(runner, "netsh",
                              {"interface", "ipv4", "set", "dnsservers", interface_arg("name=", index), "static",
                               entry, "primary", "validate=no"});
        } else {
            (void)run_command(runner, "netsh",
                              {"interface", "ipv4", "add", "dnsservers", interface_arg("name=", index), entry,
                               "index=" + std::to_string(k), "validate=no"});
        }
    }
}

}  // namespace

Result<EmbeddedRoutes> embedded_routes_up(const TunDevice& adapter, const IpAddress& relay,
                                          const std::vector<std::string>& dns, const CommandRunner& runner) {
    const auto index = adapter.interface_index();
    if (!index) return fail("index de l'interface : " + index.error());
    const EmbeddedRoutes routes{*index, relay};

    bool relay_route_added = false;
    if (const auto gateway = default_gateway(runner)) {
        relay_route_added = run_command(runner, "route",
                                        {"add", relay.text(), "mask", "255.255.255.255", *gateway, "metric", "1"})
                                .ok();
    }
    for (std::size_t i = 0; i < HalfDefaultRoutes.size(); ++i) {
        auto added = run_command(runner, "netsh", half_route_args("add", HalfDefaultRoutes[i], routes.if_index));
        if (added) continue;
        // Leave nothing of a failed start behind: the routes this call added go again.
        for (std::size_t j = 0; j < i; ++j) {
            (void)run_command(runner, "netsh", half_route_args("delete", HalfDefaultRoutes[j], routes.if_index));
        }
        if (relay_route_added) delete_relay_route(relay, runner);
        return fail(std::move(added.error()));
    }
    set_dns_servers(dns, routes.if_index, runner);
    return routes;
}

void embedded_routes_down(const EmbeddedRoutes& routes, const CommandRunner& runner) {
    delete_relay_route(routes.relay, runner);
    for (const auto prefix : HalfDefaultRoutes) {
        (void)run_command(runner, "netsh", half_route_args("delete", prefix, routes.if_index));
    }
    (void)run_command(runner, "netsh",
                      {"interface", "ipv4", "set", "dnsservers", interface_arg("name=", routes.if_index), "dhcp"});
}

}  // namespace ostrel
