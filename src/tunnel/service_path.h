#pragma once
// The service path: WireGuard for Windows runs the tunnel as a Windows service.

#include <filesystem>
#include <string>

#include "common/result.h"
#include "tunnel/tunnel.h"

namespace ostrel {

// Where wireguard.exe is: `OSTREL_WIREGUARD`, else the default install path.
std::filesystem::path wireguard_exe();
bool wireguard_present();
// The configuration file: `PROGRAMDATA` (else C:\ProgramData), "OstrelVPN", "ostrel.conf".
std::filesystem::path service_conf_path();

Status<> service_up(const TunnelConfig& config);
Status<> service_down();
bool service_running();
TunnelStats service_stats();
// Removes the host route of the relay named by the configuration file, when there is one.
void unpin_relay_route();

}  // namespace ostrel
