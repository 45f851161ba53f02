/*
 * Checks relay endpoints and adapter addresses given as text and turns them into typed values.
 * parse_relay_endpoint splits host from port and tells IP literals from names without a lookup;
 * resolve_relay builds on it and looks up only names. adapter_spec applies the same number parser
 * to address prefixes.
 */
#include "tunnel/embedded/config_checks.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

#include "common/utf8.h"

namespace ostrel {
namespace {

// A decimal number with an optional leading "+", at most `max`.
std::optional<unsigned> decimal(std::string_view text, unsigned max) {
    if (text.starts_with('+')) text.remove_prefix(1);
    // all_of is true for an empty text, so that case needs its own test. Only one plus was
    // removed: "+443" gives 443, "++443" fails here.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too large for unsigned fails through ec, while 70000 against a max of 65535 fails
    // on the last test.
    if (ec != std::errc{} || end != text.data() + text.size() || value > max) return std::nullopt;
    return value;
}

bool is_host_name(std::string_view host) {
    if (host.empty() || host.size() > 253) return false;
    std::size_t label = 0;
    for (const char c : host) {
        if (c == '.') {
            // A dot needs at least one character since the previous dot, so ".a" and "a..b" fail;
            // a single dot at the end passes.
            if (label == 0) return false;
            label = 0;
            continue;
        }
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!ok || ++label > 63) return false;
    }
    return true;
}

bool has_control_character(std::string_view text) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and ordinary
    // UTF-8 text would count as control characters.
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

}  // namespace

Result<RelayEndpoint> parse_relay_endpoint(const std::string& endpoint) {
    // The text goes into error messages: never with control characters in it.
    if (has_control_character(endpoint)) return fail(std::string("relay address contains control characters"));
    const auto failed = [&](const std::string& cause) { return fail("relay address " + endpoint + ": " + cause); };

    // The last colon separates the port, since an IPv6 host has colons of its own: "[::1]:443"
    // splits into "[::1]" and 443. A bare "::1" splits into ":" and 1, and the colon left in the
    // host gets it refused below.
    const auto colon = endpoint.rfind(':');
    if (colon == std::string::npos) return failed("invalid socket address");
    const std::string_view host = std::string_view(endpoint).substr(0, colon);
    const auto port_value = decimal(std::string_view(endpoint).substr(colon + 1), 65535);
    if (!port_value || *port_value == 0) return failed("invalid port value");
    const auto port = static_cast<std::uint16_t>(*port_value);

    if (host.starts_with('[') && host.ends_with(']')) {
        // One character can't be both brackets, so the host has at least two and the length
        // doesn't wrap. An IPv4 address in brackets is refused.
        const auto ip = IpAddress::parse(host.substr(1, host.size() - 2));
        if (!ip || !ip->v6) return failed("invalid IPv6 address");
        return RelayEndpoint{SocketAddress{*ip, port}, std::string(host), port};
    }
    if (host.find(':') != std::string_view::npos) {
        return failed("an IPv6 address must be written in square brackets");
    }
    if (const auto ip = IpAddress::parse(host)) return RelayEndpoint{SocketAddress{*ip, port}, std::string(host), port};
    if (!is_host_name(host)) return failed("invalid host name");
    return RelayEndpoint{std::nullopt, std::string(host), port};
}

Result<SocketAddress> resolve_relay(const std::string& endpoint) {
    auto parsed = parse_relay_endpoint(endpoint);
    if (!parsed) return fail(std::move(parsed.error()));
    if (parsed->literal) return *parsed->literal;
    auto found = resolve_host(parsed->host, parsed->port);
    if (!found) return fail("relay address " + endpoint + ": " + found.error());
    if (found->empty()) return fail("relay " + endpoint + " resolves to no address");
    // Only the first address found is used; the empty case has to be ruled out before front().
    return found->front();
}

Result<TunSpec> adapter_spec(const std::vector<std::string>& addresses) {
    TunSpec spec;
    spec.name = TUNNEL_NAME;
    spec.mtu = TUN_MTU;
    for (const auto& entry : addresses) {
        std::string_view text = entry;
        const auto slash = text.find('/');
        std::optional<unsigned> prefix;
        if (slash != std::string_view::npos) {
            prefix = decimal(text.substr(slash + 1), 255);
            if (!prefix) return fail("unreadable prefix in " + entry);
            text = text.substr(0, slash);
        }
        const auto ip = IpAddress::parse(trim_white_space(text));
        if (!ip) return fail("unreadable address: " + entry);
        const unsigned bits = prefix.value_or(entry.find(':') != std::string::npos ? 128 : 32);
        TunAddress address{ip->text(), static_cast<std::uint8_t>(bits)};
        if (ip->v6) {
            spec.ipv6.push_back(address);
        } else {
            // There is one IPv4 slot, so a later IPv4 entry replaces an earlier one, while IPv6
            // entries collect in order.
            spec.ipv4 = address;
        }
    }
    return spec;
}

}  // namespace ostrel
