#pragma once
// The worker thread: every service call and the tunnel bring-up, one command at a time.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "main/commands.h"
#include "main/events.h"
#include "ui/weak_window.h"
#include "service/api_client.h"
#include "tunnel/tunnel.h"

namespace ostrel {

inline constexpr std::chrono::milliseconds REFRESH_INTERVAL{10000};
inline constexpr const char* TUNNEL_DNS_SERVERS[] = {"10.64.0.1", "fda8:75e8:355::1"};

inline constexpr const char* DEVICE_KEY_MISMATCH_TEXT =
    "This device already exists under a different key. Revoke it and try again.";
inline constexpr const char* RENEWAL_DEVICE_MISMATCH_TEXT = "The service returned a different device on renewal.";
inline constexpr const char* SESSION_GONE_TEXT = "No session. Sign in again.";
inline constexpr const char* NO_ENTRY_NODE_TEXT = "No entry node available.";

// What the worker calls outside itself; tests replace parts of it.
struct WorkerServices {
    std::function<Result<std::unique_ptr<ApiClient>>(const std::string&, std::chrono::milliseconds)> make_client =
        &ApiClient::with_timeout;
    std::function<Status<>(const TunnelConfig&)> tunnel_up = &ostrel::tunnel_up;
    std::function<void(WorkerEvent)> post;
    // Reads the tunnel's state and posts it to the window; runs before the tunnel screen is shown.
    std::function<void()> report_tunnel_status = [] {};
    std::chrono::milliseconds command_timeout = API_TIMEOUT;
    std::chrono::milliseconds refresh_timeout = REFRESH_API_TIMEOUT;
    std::chrono::milliseconds refresh_interval = REFRESH_INTERVAL;
};

void worker_thread_body(CommandReceiver receiver, std::string base_url, WeakWindow window);
void run_worker(CommandReceiver& receiver, const std::string& base_url, const WorkerServices& services);

Result<Relay> fetch_entry_relay(ApiClient& client);
ApiResult<Session> renew_session(ApiClient& client, const Session& session);
TunnelConfig build_tunnel_config(const Session& session, const Relay& relay);

}  // namespace ostrel
