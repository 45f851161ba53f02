#include "tunnel/service_path.h"

#include "platform/environment.h"

// Interim service path: WireGuard for Windows is never found, so nothing runs as a service.
namespace ostrel {

std::filesystem::path wireguard_exe() {
    if (auto configured = env_text("OSTREL_WIREGUARD")) return *configured;
    return "C:\\Program Files\\WireGuard\\wireguard.exe";
}

bool wireguard_present() { return false; }
Status<> service_up(const TunnelConfig&) { return fail("WireGuard for Windows is not available in this build."); }
Status<> service_down() { return ok_status(); }
bool service_running() { return false; }
TunnelStats service_stats() { return {}; }

}  // namespace ostrel
