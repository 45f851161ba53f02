#pragma once
// The service path: WireGuard for Windows runs the tunnel as a Windows service.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/result.h"
#include "platform/process_runner.h"
#include "tunnel/tunnel.h"

namespace ostrel {

// Where wireguard.exe is: `OSTREL_WIREGUARD`, else the default install path.
std::filesystem::path wireguard_exe();
// The elevated program runs the WireGuard tools that `OSTREL_WIREGUARD` names only where no
// ordinary user can replace them; fails with "OSTREL_WIREGUARD: <path> <what is wrong>".
// The default path and an empty value pass.
Status<> check_wireguard_setting();
// Present where `wireguard_exe` says, and allowed by `check_wireguard_setting`.
bool wireguard_present();
// The configuration file: `PROGRAMDATA` (else C:\ProgramData), "OstrelVPN", "ostrel.conf".
std::filesystem::path service_conf_path();

Status<> service_up(const TunnelConfig& config);
Status<> service_down();
bool service_running();
TunnelStats service_stats();

// What the service path asks of the system: the platform's own for the operations above, a
// recorder in tests. (Distinct names, so that the operations above stay unambiguous as values.)
struct ServiceSystem {
    std::function<Result<CommandOutput>(const std::string& program, const std::vector<std::string>& args)> run;
    std::function<bool()> running;
    std::function<void(std::chrono::milliseconds)> sleep;
};
ServiceSystem platform_service_system();

Status<> service_up_using(const ServiceSystem& system, const TunnelConfig& config);
Status<> service_down_using(const ServiceSystem& system);
TunnelStats service_stats_using(const ServiceSystem& system);
// Removes the host route to the relay that this program pinned (noted beside the configuration
// file), when there is one; a route it did not add stays.
void unpin_relay_route_using(const ServiceSystem& system);

}  // namespace ostrel
