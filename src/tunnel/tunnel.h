#pragma once
// The tunnel facade: the only door into tunnel management.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "common/secret.h"

namespace ostrel {

// Move-only: the private key is wiped when the configuration goes.
struct TunnelConfig {
    Secret private_key;
    std::vector<std::string> addresses;
    std::vector<std::string> dns;
    std::string peer_public_key;
    std::string endpoint;
    bool operator==(const TunnelConfig&) const = default;
};

enum class TunnelStatus : std::uint8_t { ServiceUp = 0, EmbeddedUp = 1, Down = 2 };

struct TunnelStats {
    std::optional<std::uint64_t> handshake_age;
    std::uint64_t rx_bytes = 0;
    std::uint64_t tx_bytes = 0;
    bool operator==(const TunnelStats&) const = default;
};

enum class TunnelMode : std::uint8_t { System, Embedded, Auto };

TunnelMode tunnel_mode();
Status<> tunnel_up(const TunnelConfig& config);
Status<> tunnel_down();
void ensure_tunnel_down();
// The program's own end: waits for a start in progress to finish or roll back (bounded) first.
void ensure_tunnel_down_at_quit();
TunnelStatus tunnel_status();
TunnelStats tunnel_stats();
// Why the tunnel went down by itself (its adapter or its socket failed for good); none otherwise.
std::optional<std::string> tunnel_fault();
bool is_elevated();
// Removes what an earlier run of the embedded path added to the routing table and could not
// remove because it was killed. Called at start, before anything else touches the tunnel.
void remove_leftover_routes();

}  // namespace ostrel
