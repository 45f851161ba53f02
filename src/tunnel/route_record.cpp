#include "tunnel/route_record.h"

#include <charconv>
#include <system_error>

#include "common/path_text.h"
#include "platform/folders.h"
#include "platform/private_file.h"
#include "platform/protected_file.h"
#include "tunnel/relay_address.h"

namespace ostrel {
namespace {

// The fields of one line, split at single spaces.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    for (std::size_t at = 0;;) {
        const auto space = line.find(' ', at);
        out.push_back(line.substr(at, space == std::string_view::npos ? std::string_view::npos : space - at));
        if (space == std::string_view::npos) return out;
        at = space + 1;
    }
}

std::optional<RelayRoute> parse_line(std::string_view line) {
    const auto f = fields(line);
    if (f.size() != 4 || f[0] != "relay") return std::nullopt;
    const auto relay = IpAddress::parse(f[1]);
    const auto gateway = IpAddress::parse(f[2]);
    std::uint32_t index = 0;
    const auto [end, ec] = std::from_chars(f[3].data(), f[3].data() + f[3].size(), index);
    if (!relay || !gateway || relay->v6 != gateway->v6 || ec != std::errc{} || end != f[3].data() + f[3].size()) {
        return std::nullopt;
    }
    if (!check_relay_address(*relay)) return std::nullopt;  // never a host route of ours
    // An IPv6 route names the gateway's interface; an IPv4 route none.
    if ((index != 0) != relay->v6) return std::nullopt;
    return RelayRoute{*relay, gateway->text(), index};
}

// Far above the few lines a start records.
constexpr std::size_t ROUTE_RECORD_LIMIT = 4096;

}  // namespace

std::filesystem::path route_record_path() { return program_data_dir() / "OstrelVPN" / "added-routes"; }

std::string route_record_text(const std::vector<RelayRoute>& routes) {
    std::string text;
    for (const auto& r : routes) {
        text += "relay " + r.relay.text() + " " + r.gateway + " " + std::to_string(r.gateway_if) + "\n";
    }
    return text;
}

std::vector<RelayRoute> parse_route_record(std::string_view text) {
    std::vector<RelayRoute> routes;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        if (auto route = parse_line(text.substr(0, nl))) routes.push_back(std::move(*route));
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    }
    return routes;
}

Status<> record_added_routes(const std::vector<RelayRoute>& routes) {
    const auto path = route_record_path();
    if (auto made = create_protected_dir(path.parent_path()); !made) {
        return fail("creating " + path_to_utf8(path.parent_path()) + ": " + made.error());
    }
    if (auto written = write_protected_file(path, route_record_text(routes)); !written) {
        return fail("writing " + path_to_utf8(path) + ": " + written.error());
    }
    return ok_status();
}

void forget_added_routes() {
    std::error_code ignored;
    std::filesystem::remove(route_record_path(), ignored);
}

void remove_recorded_routes(const CommandRunner& runner) {
    // Only a file of ours in the protected folder is believed, and only as long as a record of
    // a few routes can be: anything else is not read at all.
    const auto text = read_regular_file(route_record_path(), ROUTE_RECORD_LIMIT);
    if (!text) return;
    for (const auto& route : parse_route_record(*text)) {
        const CommandLine del = relay_route_delete(route);
        (void)run_command(runner, del.program, del.args);
    }
    forget_added_routes();
}

}  // namespace ostrel
