#pragma once
// The texts the window shows for the tunnel, the account, the session and the notices.

#include <cstdint>
#include <string>
#include <vector>

#include "service/records.h"
#include "service/session.h"
#include "tunnel/tunnel.h"

namespace ostrel {

class MainWindow;

std::string format_byte_count(std::uint64_t count);
std::string account_line(const Account& account);

void show_tunnel_status(MainWindow& window, TunnelStatus status, const TunnelStats& stats);
void show_account_line(MainWindow& window, const Account& account);
void show_session_identity(MainWindow& window, const SessionIdentity& session);
void show_exit_picker(MainWindow& window, bool can_return_to_tunnel);
void show_notice(MainWindow& window, const std::string& text, bool warning);

}  // namespace ostrel
