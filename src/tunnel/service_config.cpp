/*
 * Builds the WireGuard configuration and the argument lists for the service path, and turns the
 * output of the programs it runs back into values. Nothing here starts a process or touches a
 * file: the caller does that and passes the text in. The parsers work on views into the caller's
 * buffer and copy only what they return, so the input has to live for the call but not longer.
 * Input that does not fit yields an empty optional, zero figures or a default text instead of an
 * error.
 */
#include "tunnel/service_config.h"

#include <charconv>

#include "common/utf8.h"
#include "tunnel/relay_address.h"

namespace ostrel {
namespace {

// Lines ended by a line feed (the last one may lack it), each without a carriage return
// before its line feed.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Only a carriage return directly before a line feed belongs to the line ending; one at
        // the end of an unterminated last line stays. "a\r\n\nb" gives "a", "" and "b".
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

std::vector<std::string_view> split_tabs(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t tab = line.find('\t');
        // Empty fields are kept, because callers address fields by position: "a\t\tb" gives three
        // fields, and an empty line gives one empty field.
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) return fields;
        line.remove_prefix(tab + 1);
    }
}

std::string join(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += separator;
        out += items[i];
    }
    return out;
}

// An unsigned 64-bit decimal number with an optional leading "+"; 0 when it does not parse.
std::uint64_t parse_u64_or_zero(std::string_view field) {
    // from_chars does not accept a plus sign. Only one is removed, so "++5" still fails and gives
    // 0.
    if (field.starts_with('+')) field.remove_prefix(1);
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    // from_chars stops at the first non-digit and reports success, so the end is compared too:
    // "12x" gives 0, not 12. A number above the 64-bit range sets the error code and also gives 0.
    if (field.empty() || ec != std::errc() || end != field.data() + field.size()) return 0;
    return value;
}

// A dotted-decimal IPv4 address: four numbers from 0 to 255 without leading zeros.
bool is_ipv4(std::string_view text) {
    int parts = 0;
    while (true) {
        const std::size_t dot = text.find('.');
        const std::string_view part = text.substr(0, dot);
        if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0')) return false;
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (ec != std::errc() || end != part.data() + part.size() || value > 255) return false;
        ++parts;
        if (dot == std::string_view::npos) return parts == 4;
        // A dot after the fourth number means a fifth part would follow, so "1.2.3.4.5" and
        // "1.2.3.4." both end here.
        if (parts == 4) return false;
        text.remove_prefix(dot + 1);
    }
}

}  // namespace

std::string wireguard_config_text(const TunnelConfig& config) {
    std::string text = "[Interface]\n";
    text += "PrivateKey = " + config.private_key.str() + "\n";
    text += "Address = " + join(config.addresses, ", ") + "\n";
    // An empty list leaves the whole line out instead of writing a "DNS" key without a value.
    if (!config.dns.empty()) text += "DNS = " + join(config.dns, ", ") + "\n";
    text += "\n[Peer]\n";
    text += "PublicKey = " + config.peer_public_key + "\n";
    text += "Endpoint = " + config.endpoint + "\n";
    // Both default routes: IPv4 and IPv6 traffic for any destination is assigned to this one peer.
    text += "AllowedIPs = 0.0.0.0/0, ::/0\n";
    text += "PersistentKeepalive = " + std::to_string(PERSISTENT_KEEPALIVE_SECS) + "\n";
    return text;
}

std::optional<std::string> relay_ipv4(std::string_view endpoint) {
    const std::string_view trimmed = trim_white_space(endpoint);
    if (trimmed.empty() || trimmed.starts_with('[')) return std::nullopt;  // IPv6 relays are not pinned
    // The last colon separates the port, which is dropped without being checked. Without a colon
    // rfind gives npos and the whole text is the host, so a bare address is accepted too;
    // parse_pinned_route depends on that.
    const std::string_view host = trimmed.substr(0, trimmed.rfind(':'));
    if (!is_ipv4(host)) return std::nullopt;  // host names are not pinned
    return std::string(host);
}

std::optional<std::string> config_relay_ipv4(std::string_view config_text) {
    for (const std::string_view line : split_lines(config_text)) {
        const std::string_view trimmed = trim_white_space(line);
        if (!trimmed.starts_with("Endpoint")) continue;
        const std::size_t eq = trimmed.find('=');
        // The first matching line decides: when it has no "=", later lines are not tried.
        if (eq == std::string_view::npos) return std::nullopt;
        return relay_ipv4(trimmed.substr(eq + 1));
    }
    return std::nullopt;
}

std::string command_error_text(std::string_view error_output, std::string_view default_text) {
    const auto lines = split_lines(error_output);
    // Searched from the end, so trailing blank lines are skipped. Trimming only decides whether a
    // line is blank; the line itself is returned with its indentation.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        if (!trim_white_space(*line).empty()) return std::string(*line);
    }
    return std::string(default_text);
}

std::optional<std::string> gateway_from_output(std::string_view output) {
    const std::string_view gateway = trim_white_space(output);
    if (gateway.empty() || gateway == "0.0.0.0") return std::nullopt;
    return std::string(gateway);
}

TunnelStats parse_wg_dump(std::string_view dump, std::int64_t now_unix_secs) {
    const auto lines = split_lines(dump);
    if (lines.size() < 2) return {};  // the interface line alone: no peer
    const auto fields = split_tabs(lines[1]);
    // The peer line is read up to index 6: latest handshake at 4, received bytes at 5, sent bytes
    // at 6. A shorter line gives empty statistics, not partial ones.
    if (fields.size() < 7) return {};
    TunnelStats stats;
    const std::uint64_t handshake = parse_u64_or_zero(fields[4]);
    stats.rx_bytes = parse_u64_or_zero(fields[5]);
    stats.tx_bytes = parse_u64_or_zero(fields[6]);
    // A handshake time of 0 means none has happened yet. The age then stays unset, which differs
    // from an age of 0.
    if (handshake != 0) {
        // A clock behind the handshake (or before 1970) reads as a handshake just now.
        const bool behind = now_unix_secs < 0 || static_cast<std::uint64_t>(now_unix_secs) < handshake;
        // The test above keeps the unsigned subtraction from wrapping: with a handshake at 1000, a
        // clock at 1060 gives 60 and one at 990 gives 0.
        stats.handshake_age = behind ? 0 : static_cast<std::uint64_t>(now_unix_secs) - handshake;
    }
    return stats;
}

Args gateway_query_args() { return {"-NoProfile", "-NonInteractive", "-Command", std::string(GATEWAY_QUERY)}; }

// WireGuard names the tunnel after the file name without its extension, so the file has to be
// called TUNNEL_NAME plus ".conf" for the uninstall, the dump and SERVICE_NAME to refer to the
// same tunnel.
Args install_tunnel_args(const std::string& config_path) { return {"/installtunnelservice", config_path}; }

Args uninstall_tunnel_args() { return {"/uninstalltunnelservice", std::string(TUNNEL_NAME)}; }

Args wg_dump_args() { return {"show", std::string(TUNNEL_NAME), "dump"}; }

// The full mask makes a route for the relay alone. As the most specific match it wins over the
// default routes of the tunnel, whatever their metric.
Args route_pin_args(const std::string& relay, const std::string& gateway) {
    return {"add", relay, "mask", "255.255.255.255", gateway, "metric", "1"};
}

Args route_unpin_args(const std::string& relay, const std::string& gateway) {
    return {"delete", relay, "mask", "255.255.255.255", gateway};
}

std::optional<std::pair<std::string, std::string>> parse_pinned_route(std::string_view note) {
    // The line feed is the last character written, so a note that was cut short lacks it and is
    // rejected.
    if (!note.ends_with('\n')) return std::nullopt;
    note.remove_suffix(1);
    const auto space = note.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view relay = note.substr(0, space);
    // Everything after the first space counts as the gateway, so a third word ends up in it and
    // fails the address test. Comparing with the result of relay_ipv4 also rejects what that
    // function would strip, such as a port or outer spaces.
    const std::string_view gateway = note.substr(space + 1);
    // Only canonical IPv4 texts: the note can name nothing but a host route through a gateway.
    if (relay_ipv4(relay) != relay || relay_ipv4(gateway) != gateway) return std::nullopt;
    // The same check guards the relay before the tunnel is installed, so a note cannot name a
    // relay that service_up_using would have refused.
    if (const auto ip = IpAddress::parse(relay); !ip || !check_relay_address(*ip)) return std::nullopt;
    return std::pair{std::string(relay), std::string(gateway)};
}

}  // namespace ostrel
