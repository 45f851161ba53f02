#pragma once
// The embedded path: our own WireGuard engine over a TUN adapter, in this process.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "common/result.h"
#include "tunnel/embedded/pumps.h"
#include "tunnel/tunnel.h"

namespace ostrel {

Result<std::array<std::uint8_t, 32>> decode_key(const std::string& text, const std::string& role);

Status<> embedded_start(const TunnelConfig& config);
Status<> embedded_stop();
TunnelStats embedded_stats();
bool embedded_running();
// Why the running tunnel's pumps gave it up (its adapter or socket failed for good); none while
// it works or when none runs. The tunnel stays in its slot, routes and all, until it is stopped.
std::optional<std::string> embedded_fault();
// For measurements only: the pumps of tunnels started from now on work with `tuning`; none
// restores the machine's default.
void embedded_tune_pumps(std::optional<PumpTuning> tuning);

}  // namespace ostrel
