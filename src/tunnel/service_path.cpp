#include "tunnel/service_path.h"

#include <chrono>
#include <optional>
#include <system_error>

#include "common/path_text.h"
#include "common/utf8.h"
#include "platform/environment.h"
#include "platform/folders.h"
#include "platform/private_file.h"
#include "platform/protected_file.h"
#include "platform/wireguard_tools.h"
#include "tunnel/relay_address.h"
#include "tunnel/service_config.h"

namespace ostrel {
namespace {

constexpr auto SERVICE_STOP_POLL_INTERVAL = std::chrono::milliseconds(10);

std::optional<std::string> default_gateway(const ServiceSystem& system) {
    auto run = system.run("powershell", gateway_query_args());
    if (!run) return std::nullopt;  // the exit code is not looked at: the output decides
    return gateway_from_output(run->out);
}

// Beside the configuration: the relay route this program pinned, "<relay> <gateway>". A route
// to the relay that was there before (an administrator's) makes the pin fail and is never
// removed; the note outlives this process, so a later one removes only what was added.
std::filesystem::path pinned_route_path() { return service_conf_path().parent_path() / "ostrel.route"; }

// The note is written first, so that a run ending during the pin leaves no route no note names
// (removing a route that is not there is harmless); it goes again when nothing was pinned.
void pin_relay_route(const ServiceSystem& system, const TunnelConfig& config, const std::optional<std::string>& gateway) {
    const auto relay = relay_ipv4(config.endpoint);
    if (!gateway || !relay) return;
    if (!write_protected_file(pinned_route_path(), *relay + " " + *gateway + "\n")) return;
    const auto pinned = system.run("route", route_pin_args(*relay, *gateway));
    if (pinned && pinned->succeeded()) return;
    std::error_code ignored;
    std::filesystem::remove(pinned_route_path(), ignored);
}

// Far above any configuration we write: a larger file is not ours.
constexpr std::size_t CONFIG_FILE_LIMIT = 1 << 20;

std::optional<std::string> read_utf8_file(const std::filesystem::path& path) {
    auto text = read_regular_file(path, CONFIG_FILE_LIMIT);
    if (!text || !is_valid_utf8(*text)) return std::nullopt;
    return text;
}

// The configuration holds the private key in plain text: it goes as soon as no service needs it.
void remove_config_file() {
    std::error_code ignored;
    std::filesystem::remove(service_conf_path(), ignored);
}

}  // namespace

std::filesystem::path wireguard_exe() {
    if (auto configured = env_text("OSTREL_WIREGUARD")) return path_from_utf8(*configured);
    return path_from_utf8("C:\\Program Files\\WireGuard\\wireguard.exe");
}

Status<> check_wireguard_setting() {
    const auto configured = env_text("OSTREL_WIREGUARD");
    if (!configured || configured->empty()) return ok_status();
    const auto path = wireguard_exe();
    if (auto allowed = check_wireguard_location(path); !allowed) {
        return fail("OSTREL_WIREGUARD: " + path_to_utf8(path) + " " + allowed.error());
    }
    return ok_status();
}

bool wireguard_present() {
    if (!check_wireguard_setting()) return false;
    const auto path = wireguard_exe();
    std::error_code ec;
    return !path.empty() && std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found &&
           !ec;
}

std::filesystem::path service_conf_path() {
    return program_data_dir() / "OstrelVPN" / (std::string(TUNNEL_NAME) + ".conf");
}

Status<> service_up_using(const ServiceSystem& system, const TunnelConfig& config) {
    if (auto allowed = check_wireguard_setting(); !allowed) return allowed;
    // The relay gets a host route through the gateway: never this machine's own or a group address.
    const auto relay = relay_ipv4(config.endpoint);
    if (const auto ip = relay ? IpAddress::parse(*relay) : std::nullopt) {
        if (auto usable = check_relay_address(*ip); !usable) return usable;
    }
    const auto conf = service_conf_path();
    const auto dir = conf.parent_path();
    if (auto made = create_protected_dir(dir); !made) {
        return fail("creating " + path_to_utf8(dir) + ": " + made.error());
    }
    // The earlier relay's host route goes before the file that names it is replaced.
    if (system.running()) {
        (void)service_down_using(system);
    } else {
        unpin_relay_route_using(system);
    }
    const Secret text(wireguard_config_text(config));  // it holds the private key
    if (auto written = write_protected_file(conf, text.view()); !written) {
        return fail("writing " + path_to_utf8(conf) + ": " + written.error());
    }

    const auto gateway = default_gateway(system);
    auto install = system.run(path_to_utf8(wireguard_exe()), install_tunnel_args(path_to_utf8(conf)));
    if (!install) {
        remove_config_file();
        return fail("WireGuard for Windows not found; install it: " + install.error());
    }
    if (!install->succeeded()) {
        remove_config_file();
        if (install->timed_out) return fail(deadline_text(path_to_utf8(wireguard_exe()), *install->timed_out));
        return fail(command_error_text(install->err, "installing the tunnel failed"));
    }
    pin_relay_route(system, config, gateway);
    return ok_status();  // the tunnel service starts on its own time
}

Status<> service_down_using(const ServiceSystem& system) {
    if (auto allowed = check_wireguard_setting(); !allowed) return allowed;
    auto removal = system.run(path_to_utf8(wireguard_exe()), uninstall_tunnel_args());
    if (!removal) return fail("WireGuard for Windows not found: " + removal.error());
    bool stopped = false;
    for (int poll = 0; poll < SERVICE_STOP_POLLS && !stopped; ++poll) {
        stopped = !system.running();
        if (!stopped && poll + 1 < SERVICE_STOP_POLLS) system.sleep(SERVICE_STOP_POLL_INTERVAL);
    }
    if (!stopped && !removal->succeeded()) {
        if (removal->timed_out) return fail(deadline_text(path_to_utf8(wireguard_exe()), *removal->timed_out));
        return fail(command_error_text(removal->err, "the tunnel is still up"));
    }
    unpin_relay_route_using(system);
    remove_config_file();
    return ok_status();
}

TunnelStats service_stats_using(const ServiceSystem& system) {
    if (!check_wireguard_setting()) return {};
    auto run = system.run(wg_tool_program(wireguard_exe()), wg_dump_args());
    if (!run) return {};
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return parse_wg_dump(run->out, now.count());
}

void unpin_relay_route_using(const ServiceSystem& system) {
    const auto text = read_utf8_file(pinned_route_path());
    if (!text) return;
    if (const auto pinned = parse_pinned_route(*text)) {
        (void)system.run("route", route_unpin_args(pinned->first, pinned->second));
    }
    std::error_code ignored;
    std::filesystem::remove(pinned_route_path(), ignored);
}

}  // namespace ostrel
