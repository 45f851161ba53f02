/*
 * Turns tunnel, account and session records into the texts the window and tray show. The two
 * formatting functions only build strings, while the show functions push values into the window's
 * properties and keep no state here. The tunnel display also reads back the window's activation
 * notice and current exit title, so both must be up to date before it is called.
 */
#include "main/status_texts.h"

#include <charconv>
#include <cmath>

#include "common/utf8.h"
#include "ui/main_window.h"
#include "win32_frame/window_frame.h"

namespace ostrel {
namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

constexpr const char* TOOLTIP_PREFIX = "OstrelVPN — ";
constexpr const char* TOOLTIP_ACTIVATING_PREFIX = "OstrelVPN — activating ";

}  // namespace

// Units step by 1024 and stop at Go, so a larger count only gets a longer number: 1023 gives "1023
// o", 1536 gives "1.5 Ko", and 2048 times 1024 cubed gives "2048.0 Go".
std::string format_byte_count(std::uint64_t count) {
    if (count < 1024) return std::to_string(count) + " o";
    double x = static_cast<double>(count) / 1024.0;
    const char* unit = "Ko";
    if (x >= 1024.0) {
        x /= 1024.0;
        unit = "Mo";
        if (x >= 1024.0) {
            x /= 1024.0;
            unit = "Go";
        }
    }
    // One decimal, nearest with ties to even, as the value is exactly represented.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof(buf), x, std::chars_format::fixed, 1);
    return std::string(buf, res.ptr) + " " + unit;
}

std::string account_line(const Account& account) {
    // Only the part before the first 'T' is shown, which drops the time of day; a text without one
    // is shown whole.
    const auto t = account.expires_at.find('T');
    const std::string date = t == std::string::npos ? account.expires_at : account.expires_at.substr(0, t);
    return std::string(account.active ? "active until " : "expired on ") + date + " · " +
           std::to_string(account.devices) + "/" + std::to_string(account.max_devices) + " devices";
}

void show_tunnel_status(MainWindow& window, TunnelStatus status, const TunnelStats& stats) {
    // A tunnel that is down clears path, counters and handshake, so no values of the last
    // connection stay on screen; `stats` is not looked at here.
    if (status == TunnelStatus::Down) {
        window.set_tunnel_state(QStringLiteral("down"));
        window.set_tunnel_title(QStringLiteral("TUNNEL DOWN"));
        window.set_tunnel_path(QString());
        set_tray_tooltip(window, "OstrelVPN — tunnel down");
        window.set_bytes_received(QString());
        window.set_bytes_sent(QString());
        window.set_handshake_text(QString());
        return;
    }
    window.set_tunnel_path(status == TunnelStatus::ServiceUp ? QStringLiteral("WireGuard service · kernel path")
                                                             : QStringLiteral("Embedded · user-space path"));
    // Activation is no tunnel status of its own: a running tunnel counts as pending for as long as
    // the window holds an activation notice.
    const bool pending = !window.activation_notice().isEmpty();
    window.set_tunnel_state(pending ? QStringLiteral("pending") : QStringLiteral("up"));
    window.set_tunnel_title(pending ? QStringLiteral("ACTIVATING") : QStringLiteral("TUNNEL UP"));
    window.set_bytes_received(q(format_byte_count(stats.rx_bytes)));
    window.set_bytes_sent(q(format_byte_count(stats.tx_bytes)));
    // An absent age means no handshake yet, which is different from an age of 0.
    window.set_handshake_text(stats.handshake_age ? q(std::to_string(*stats.handshake_age) + " s ago")
                                                  : QStringLiteral("never"));
    const std::string title = window.current_exit_title().toStdString();
    std::string tooltip;
    if (!title.empty()) {
        tooltip = (pending ? TOOLTIP_ACTIVATING_PREFIX : TOOLTIP_PREFIX) + title;
    } else {
        tooltip = std::string(TOOLTIP_PREFIX) + (pending ? "activating" : "connected");
    }
    set_tray_tooltip(window, tooltip);
}

void show_account_line(MainWindow& window, const Account& account) {
    window.set_account_status(q(account_line(account)));
}

void show_session_identity(MainWindow& window, const SessionIdentity& session) {
    window.set_device_name(q(session.device_name));
    window.set_tunnel_address(q(session.tunnel_ip));
    window.set_current_exit_id(session.exit_id);
}

void show_exit_picker(MainWindow& window, bool can_return_to_tunnel) {
    // Set before the screen changes, so the picker already has it when it appears.
    window.set_can_return_to_tunnel(can_return_to_tunnel);
    window.set_current_screen(Screen::ExitPicker);
}

// Error texts carry what services and outside programs said: shown only in a safe form.
void show_notice(MainWindow& window, const std::string& text, bool warning) {
    window.set_notice_is_warning(warning);
    window.set_notice_text(q(display_text(text)));
}

}  // namespace ostrel
