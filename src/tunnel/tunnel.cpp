#include "tunnel/tunnel.h"

#include "platform/process_runner.h"
#include "tunnel/embedded/embedded.h"
#include "tunnel/facade.h"
#include "tunnel/route_record.h"
#include "tunnel/service_path.h"

namespace ostrel {
namespace {

// Never destroyed: detached threads (tunnel-down, status poll, worker, a crash hook) may still
// be inside it when the process ends, and no destructor at exit may run under them.
TunnelFacade& facade() {
    static TunnelFacade* const instance = new TunnelFacade(system_tunnel_paths());
    return *instance;
}

}  // namespace

TunnelPaths system_tunnel_paths() {
    return TunnelPaths{wireguard_present, service_up,       service_down,     service_running, service_stats,
                       embedded_start,    embedded_stop,    embedded_running, embedded_stats,
                       embedded_fault};
}

Status<> tunnel_up(const TunnelConfig& config) { return facade().up(config); }
Status<> tunnel_down() { return facade().down(); }
void ensure_tunnel_down() { facade().ensure_down(); }
void ensure_tunnel_down_at_quit() { facade().ensure_down(QUIT_START_WAIT); }
TunnelStatus tunnel_status() { return facade().status(); }
TunnelStats tunnel_stats() { return facade().stats(); }
std::optional<std::string> tunnel_fault() { return facade().fault(); }

void remove_leftover_routes() { remove_recorded_routes(system_command_runner()); }

bool is_elevated() {
    const auto ran = run_command("net", {"session"});
    return ran && ran->succeeded();
}

}  // namespace ostrel
