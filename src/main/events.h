#pragma once
// The results that background threads hand to the UI thread.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ui/weak_window.h"
#include "service/records.h"
#include "service/session.h"
#include "tunnel/tunnel.h"

namespace ostrel {

struct WorkerEvent {
    struct SessionReady {
        Relay entry;
        Account account;
        SessionIdentity session;  // what the window shows of the new session, no secret
    };
    struct ExitList {
        std::vector<Exit> exits;
    };
    struct EntryRelay {
        Relay relay;
    };
    struct ExitChosen {
        std::int64_t exit_id = -1;
    };
    struct AccountStatus {
        Account account;
    };
    struct SignedOut {};
    struct ErrorText {
        std::string text;
    };
    std::variant<SessionReady, ExitList, EntryRelay, ExitChosen, AccountStatus, SignedOut, ErrorText> value;
};

struct TunnelStatusReport {
    TunnelStats stats;
    bool first_report = false;
    TunnelStatus status = TunnelStatus::Down;
    std::optional<bool> elevated;
    // Why the tunnel went down by itself, in the first report that sees it; shown in the notice.
    std::optional<std::string> fault = std::nullopt;
};

// Queue the event or report on the UI thread, where it is applied to the window.
bool post_worker_event(WorkerEvent event, const WeakWindow& window);
bool post_tunnel_status(TunnelStatusReport report, const WeakWindow& window);

// The task bodies, run on the UI thread.
void apply_worker_event(const WorkerEvent& event, const WeakWindow& window);
void apply_tunnel_status(const TunnelStatusReport& report, const WeakWindow& window);

// Shown in place of an error text that came out empty: the banner never shows an empty warning.
inline constexpr const char* EMPTY_ERROR_FALLBACK = "Something went wrong.";

}  // namespace ostrel
