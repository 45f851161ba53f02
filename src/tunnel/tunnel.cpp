#include "tunnel/tunnel.h"

// Interim facade: no path can bring a tunnel up yet, so nothing is ever up.
namespace ostrel {

TunnelMode tunnel_mode() { return TunnelMode::Auto; }
Status<> tunnel_up(const TunnelConfig&) { return fail("No tunnel path is available in this build."); }
Status<> tunnel_down() { return ok_status(); }
void ensure_tunnel_down() { (void)tunnel_down(); }
TunnelStatus tunnel_status() { return TunnelStatus::Down; }
TunnelStats tunnel_stats() { return {}; }
bool is_elevated() { return false; }

}  // namespace ostrel
