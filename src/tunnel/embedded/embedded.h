#pragma once
// The embedded path: our own WireGuard engine over a TUN adapter, in this process.

#include <array>
#include <cstdint>
#include <string>

#include "common/result.h"
#include "tunnel/tunnel.h"

namespace ostrel {

Result<std::array<std::uint8_t, 32>> decode_key(const std::string& text, const std::string& role);

Status<> embedded_start(const TunnelConfig& config);
Status<> embedded_stop();
TunnelStats embedded_stats();
bool embedded_running();

}  // namespace ostrel
