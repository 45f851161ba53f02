/*
 * Steers traffic into the tunnel adapter and back by building `powershell`, `route` and `netsh`
 * command lines and running them through the caller's `CommandRunner`. A start finds the adapter's
 * index, pins the relay through the present gateway, adds the half-default routes and then sets
 * the DNS servers; a failure before the DNS step ends it. The `EmbeddedRoutes` it returns carries
 * what the later teardown needs, so nothing is kept in this code between the two calls.
 */
#include "tunnel/routes.h"

#include <algorithm>
#include <charconv>

#include "common/utf8.h"

namespace ostrel {
namespace {

using Args = std::vector<std::string>;

std::string interface_arg(std::string_view prefix, std::uint32_t index) {
    return std::string(prefix) + std::to_string(index);
}

std::string_view family(bool v6) { return v6 ? "ipv6" : "ipv4"; }

// The whole text must be a number: "12" gives 12, while "12x", an empty text and a value beyond 32
// bits give none. Zero is refused because `RelayRoute` uses it to mean that no interface is named.
std::optional<std::uint32_t> parse_index(std::string_view text) {
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value == 0) return std::nullopt;
    return value;
}

// The next hop of the default route of the relay's family; none when the query fails or finds
// none (an unspecified next hop means the route has no gateway).
std::optional<RelayRoute> default_gateway(const IpAddress& relay, const CommandRunner& runner) {
    // This must run before the half-default routes are added, while the default route is still the
    // one that leads out of the machine.
    const std::string query(relay.v6 ? GATEWAY_QUERY_V6 : GATEWAY_QUERY);
    auto out = run_command(runner, "powershell", {"-NoProfile", "-NonInteractive", "-Command", query});
    if (!out) return std::nullopt;
    const std::string_view text = trim_white_space(*out);
    if (!relay.v6) {
        if (text.empty() || text == "0.0.0.0") return std::nullopt;
        return RelayRoute{relay, std::string(text), 0};
    }
    // "<next hop> <interface index>"
    const auto space = text.find(' ');
    // IPv6 needs both parts, because a link-local next hop means nothing without its interface.
    // "fe80::1 12" gives the hop fe80::1 on interface 12; "fe80::1" alone gives none, and so does
    // the unspecified hop "::".
    if (space == std::string_view::npos) return std::nullopt;
    const auto hop = IpAddress::parse(text.substr(0, space));
    const auto index = parse_index(trim_white_space(text.substr(space + 1)));
    if (!hop || !hop->v6 || *hop == IpAddress{true, {}} || !index) return std::nullopt;
    return RelayRoute{relay, hop->text(), *index};
}

bool already_exists(const std::string& error) { return error.find("exists") != std::string::npos; }

// The relay route, or none when an equal one was there already. Fails when there is no gateway
// or the route cannot be added.
Result<std::optional<RelayRoute>> pin_relay_route(const IpAddress& relay, const CommandRunner& runner,
                                                  const PinRecord& pin_record) {
    // Three outcomes: a route this start added and must later remove, an empty optional when the
    // route was there before, or an error.
    const auto route = default_gateway(relay, runner);
    if (!route) {
        return fail("no route to the relay " + relay.text() + ": the default gateway was not found");
    }
    // If the record cannot be written, the call ends here with the routing table untouched.
    if (auto recorded = pin_record.record(*route); !recorded) return fail(std::move(recorded.error()));
    const CommandLine add = relay_route_add(*route);
    auto added = run_command(runner, add.program, add.args);
    if (added) return std::optional<RelayRoute>(*route);
    pin_record.forget();  // not ours: an equal route stood there before, or none was added
    if (already_exists(added.error())) return std::optional<RelayRoute>();
    return fail("pinning the route to the relay " + relay.text() + ": " + added.error());
}

// Adding and deleting share one builder, so that both name the same prefix, interface and store.
// The metric belongs to the add alone. The active store keeps the route out of the persistent
// ones, so it does not survive a restart of the system.
Args half_route_args(bool v6, std::string_view verb, std::string_view prefix, std::uint32_t index) {
    Args args{"interface", std::string(family(v6)), std::string(verb), "route", "prefix=" + std::string(prefix),
              interface_arg("interface=", index)};
    if (verb == "add") args.emplace_back("metric=1");
    args.emplace_back("store=active");
    return args;
}

// The view points into the constant prefix arrays, so copies of this struct stay valid.
struct HalfRoute {
    bool v6;
    std::string_view prefix;
};

// The order is fixed, IPv4 before IPv6; the rollback in `embedded_routes_up` counts on it when it
// deletes by position.
std::vector<HalfRoute> half_routes() {
    std::vector<HalfRoute> all;
    for (const auto p : HalfDefaultRoutes) all.push_back({false, p});
    for (const auto p : HalfDefaultRoutesV6) all.push_back({true, p});
    return all;
}

void delete_half_route(const HalfRoute& route, std::uint32_t index, const CommandRunner& runner) {
    (void)run_command(runner, "netsh", half_route_args(route.v6, "delete", route.prefix, index));
}

// Handles one family per call and skips entries of the other one or that do not parse. `k` counts
// only the entries used: for an IPv4, an IPv6 and another IPv4 server, the IPv4 pass sets the
// first as primary and adds the third with index=2. Without an entry of the family no command runs
// and its DNS setting stays as it was.
void set_dns_servers(const std::vector<std::string>& dns, bool v6, std::uint32_t index, const CommandRunner& runner) {
    std::size_t k = 0;
    for (const auto& entry : dns) {
        const auto address = IpAddress::parse(entry);
        if (!address || address->v6 != v6) continue;
        ++k;
        // "set" replaces the servers already listed on the interface, so it must come before any
        // "add". `validate=no` keeps netsh from testing a server that may not be reachable yet.
        if (k == 1) {
            (void)run_command(runner, "netsh",
                              {"interface", std::string(family(v6)), "set", "dnsservers", interface_arg("name=", index),
                               "static", entry, "primary", "validate=no"});
        } else {
            (void)run_command(runner, "netsh",
                              {"interface", std::string(family(v6)), "add", "dnsservers", interface_arg("name=", index),
                               entry, "index=" + std::to_string(k), "validate=no"});
        }
    }
}

void unpin(const std::optional<RelayRoute>& pinned, const CommandRunner& runner) {
    // An empty value means that the route belongs to someone else, so nothing is deleted.
    if (!pinned) return;
    const CommandLine del = relay_route_delete(*pinned);
    (void)run_command(runner, del.program, del.args);
}

// The route goes before its record, so that a run ending in between still leaves a record of it.
// With nothing pinned there is nothing to forget: `pin_relay_route` has already taken the record
// back.
void unpin_and_forget(const std::optional<RelayRoute>& pinned, const CommandRunner& runner, const PinRecord& pin_record) {
    if (!pinned) return;
    unpin(pinned, runner);
    pin_record.forget();
}

}  // namespace

// A host route in both families: the full mask for IPv4, /128 for IPv6. The IPv4 form names no
// interface, which is why `gateway_if` stays 0 there.
CommandLine relay_route_add(const RelayRoute& route) {
    if (!route.relay.v6) {
        return {"route", {"add", route.relay.text(), "mask", "255.255.255.255", route.gateway, "metric", "1"}};
    }
    return {"netsh",
            {"interface", "ipv6", "add", "route", "prefix=" + route.relay.text() + "/128",
             interface_arg("interface=", route.gateway_if), "nexthop=" + route.gateway, "metric=1", "store=active"}};
}

CommandLine relay_route_delete(const RelayRoute& route) {
    // Named with its gateway, so that another route to the relay stays.
    if (!route.relay.v6) return {"route", {"delete", route.relay.text(), "mask", "255.255.255.255", route.gateway}};
    return {"netsh",
            {"interface", "ipv6", "delete", "route", "prefix=" + route.relay.text() + "/128",
             interface_arg("interface=", route.gateway_if), "nexthop=" + route.gateway, "store=active"}};
}

Result<EmbeddedRoutes> embedded_routes_up(const TunDevice& adapter, const IpAddress& relay,
                                          const std::vector<std::string>& dns, const CommandRunner& runner,
                                          const PinRecord& pin_record) {
    // Asked first, because a failure here needs no undoing.
    const auto index = adapter.interface_index();
    if (!index) return fail("index de l'interface : " + index.error());

    auto pinned = pin_relay_route(relay, runner, pin_record);
    if (!pinned) return fail(std::move(pinned.error()));
    const EmbeddedRoutes routes{*index, relay, *pinned};

    const auto all = half_routes();
    // `i` is also the number of routes added so far. If the third one, "::/1", fails, `i` is 2 and
    // the rollback deletes the two IPv4 halves, then the relay route.
    for (std::size_t i = 0; i < all.size(); ++i) {
        auto added = run_command(runner, "netsh", half_route_args(all[i].v6, "add", all[i].prefix, routes.if_index));
        if (added) continue;
        // Leave nothing of a failed start behind: what this call added goes again.
        for (std::size_t j = 0; j < i; ++j) delete_half_route(all[j], routes.if_index, runner);
        unpin_and_forget(routes.pinned, runner, pin_record);
        return fail(std::move(added.error()));
    }
    // The outcomes of the DNS commands are ignored, so a server that cannot be set does not fail
    // the start.
    set_dns_servers(dns, false, routes.if_index, runner);
    set_dns_servers(dns, true, routes.if_index, runner);
    return routes;
}

bool half_routes_in_place(const std::vector<RoutePrefix>& adapter_routes) {
    const auto all = half_routes();
    return std::all_of(all.begin(), all.end(), [&](const HalfRoute& half) {
        const auto slash = half.prefix.find('/');
        const RoutePrefix wanted{*IpAddress::parse(half.prefix.substr(0, slash)), 1};
        return std::find(adapter_routes.begin(), adapter_routes.end(), wanted) != adapter_routes.end();
    });
}

// Works from the returned value alone and leaves the route record to the caller.
void embedded_routes_down(const EmbeddedRoutes& routes, const CommandRunner& runner) {
    unpin(routes.pinned, runner);
    for (const auto& route : half_routes()) delete_half_route(route, routes.if_index, runner);
    // Going back to "dhcp" drops the static servers of both families, also where the start had set
    // none.
    for (const bool v6 : {false, true}) {
        (void)run_command(runner, "netsh",
                          {"interface", std::string(family(v6)), "set", "dnsservers",
                           interface_arg("name=", routes.if_index), "dhcp"});
    }
}

}  // namespace ostrel
