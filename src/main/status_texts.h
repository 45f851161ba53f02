#pragma once
// The texts the window shows for the tunnel, the account, the session and the current exit.

#include <cstdint>
#include <string>
#include <vector>

#include "service/records.h"
#include "service/session.h"
#include "tunnel/tunnel.h"

namespace ostrel {

class MainWindow;

inline constexpr const char* ACTIVATION_NOTICE_TEXT =
    "Exit still being activated; traffic is leaving by the entry node for now.";
inline constexpr const char* IN_SERVICE_STATE = "provisioned";

std::string format_byte_count(std::uint64_t count);
std::string account_line(const Account& account);

void show_tunnel_status(MainWindow& window, TunnelStatus status, const TunnelStats& stats);
void show_account_line(MainWindow& window, const Account& account);
void show_session_identity(MainWindow& window, const SessionIdentity& session);
void show_exit_picker(MainWindow& window, bool can_return_to_tunnel);
void show_notice(MainWindow& window, const std::string& text, bool warning);
void show_current_exit(MainWindow& window, const std::vector<Exit>& exits);
void show_current_exit_from_rows(MainWindow& window, std::int64_t exit_id);

}  // namespace ostrel
