#include "tunnel/embedded/embedded.h"

#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "common/thread_start.h"
#include "platform/tun_device.h"
#include "platform/udp_socket.h"
#include "tunnel/embedded/config_checks.h"
#include "tunnel/embedded/pumps.h"
#include "tunnel/route_record.h"
#include "tunnel/routes.h"
#include "tunnel/relay_address.h"
#include "tunnel/trace.h"

namespace ostrel {
namespace {

constexpr std::uint16_t PERSISTENT_KEEPALIVE_SECS = 25;

struct EmbeddedTunnel {
    std::vector<std::thread> threads;  // outbound, inbound, timer, then the trace writer
    EmbeddedRoutes routes;
    StopFlag stop;
    std::shared_ptr<TunDevice> adapter;  // for its wake event; the threads hold it too
    std::shared_ptr<SharedEngine> engine;
    SharedFault fault;  // set when the pumps gave the tunnel up
};

struct Slot {
    std::mutex mutex;
    std::optional<EmbeddedTunnel> tunnel;
    std::optional<PumpTuning> tuning;  // chosen for a measurement
};

// Never destroyed: the tunnel-down and status-poll threads may still use it when the process
// ends (and a running tunnel's threads could not be joined by a destructor at exit).
Slot& embedded_tunnel() {
    static Slot* const slot = new Slot;
    return *slot;
}

PumpTuning tuning_for_start() {
    auto& slot = embedded_tunnel();
    std::lock_guard lock(slot.mutex);
    return slot.tuning.value_or(default_pump_tuning());
}

std::string adapter_failure(const std::string& cause) {
    return std::string("création de l'interface ") + TUNNEL_NAME + " : " + cause +
           ". Vérifiez que OstrelVPN tourne avec les droits nécessaires.";
}

Status<> check_prefixes(const TunSpec& spec) {
    bool ok = !spec.ipv4 || spec.ipv4->prefix <= 32;
    for (const auto& a : spec.ipv6) ok = ok && a.prefix <= 128;
    if (!ok) return fail(adapter_failure("invalid IP prefix length"));
    return ok_status();
}

Result<std::unique_ptr<UdpSocket>> relay_socket(const SocketAddress& relay, const PumpTuning& tuning) {
    auto socket = UdpSocket::bind_any(relay.ip.v6);
    if (!socket) return fail("UDP socket: " + socket.error());
    if (tuning.udp_offload) (*socket)->use_offloads();
    if (auto c = (*socket)->connect(relay); !c) return fail("connecting to relay " + relay.text() + ": " + c.error());
    if (auto t = (*socket)->set_read_timeout(TIMER_TICK); !t) return fail("read timeout: " + t.error());
    if (auto r = (*socket)->ignore_unreachable_reports(); !r) return fail("UDP socket: " + r.error());
    return std::move(*socket);
}

}  // namespace

Status<> embedded_start(const TunnelConfig& config) {
    (void)embedded_stop();

    auto private_key = decode_key(config.private_key.str(), "private");
    if (!private_key) return fail(private_key.error());
    const WipeOnExit private_key_wiped(*private_key);
    const auto peer_key = decode_key(config.peer_public_key, "relay public");
    if (!peer_key) return fail(peer_key.error());

    const auto relay = resolve_relay(config.endpoint);
    if (!relay) return fail(relay.error());
    // A host route to it goes through the gateway: never for this machine's own or a group address.
    if (auto usable = check_relay_address(relay->ip); !usable) return usable;

    auto spec = adapter_spec(config.addresses);
    if (!spec) return fail(spec.error());
    if (auto checked = check_prefixes(*spec); !checked) return checked;
    const PumpTuning tuning = tuning_for_start();
    spec->offload = tuning.adapter_offload;

    auto created = TunDevice::create(*spec);
    if (!created) return fail(adapter_failure(created.error()));
    std::shared_ptr<TunDevice> adapter = std::move(*created);
    if (auto name = adapter->interface_name(); !name) return fail("interface name: " + name.error());

    auto socket_made = relay_socket(*relay, tuning);
    if (!socket_made) return fail(socket_made.error());
    std::shared_ptr<UdpSocket> socket = std::move(*socket_made);

    auto engine = std::make_shared<SharedEngine>();
    wg::EngineConfig engine_config;
    engine_config.static_private = *private_key;
    engine_config.peer_public = *peer_key;
    engine_config.persistent_keepalive_seconds = PERSISTENT_KEEPALIVE_SECS;
    engine->engine = wg::Engine::create(engine_config);
    wipe_bytes(engine_config.static_private.data(), engine_config.static_private.size());  // the engine has its own

    // The relay route outlives this process: it is recorded, so that a run killed before its
    // stop has it removed at the next start.
    const PinRecord pin_record{[](const RelayRoute& route) { return record_added_routes({route}); },
                               forget_added_routes};
    auto routes = embedded_routes_up(*adapter, relay->ip, config.dns, system_command_runner(), pin_record);
    if (!routes) return fail(routes.error());

    EmbeddedTunnel tunnel{{}, *routes, std::make_shared<std::atomic<bool>>(false), adapter, engine,
                          std::make_shared<TunnelFault>()};
    tunnel.threads.push_back(start_thread(outbound_pump, tunnel.stop, adapter, engine, socket, tunnel.fault, tuning));
    tunnel.threads.push_back(start_thread(inbound_pump, tunnel.stop, socket, engine, adapter, tunnel.fault, tuning));
    tunnel.threads.push_back(start_thread(timer_thread, tunnel.stop, engine, socket));
    if (auto writer = start_trace(tunnel.stop)) tunnel.threads.push_back(std::move(*writer));

    auto& slot = embedded_tunnel();
    std::lock_guard lock(slot.mutex);
    slot.tunnel = std::move(tunnel);
    return ok_status();
}

Status<> embedded_stop() {
    std::optional<EmbeddedTunnel> tunnel;
    {
        auto& slot = embedded_tunnel();
        std::lock_guard lock(slot.mutex);
        tunnel.swap(slot.tunnel);
    }
    if (!tunnel) return ok_status();
    tunnel->stop->store(true);
    tunnel->adapter->wake();
    embedded_routes_down(tunnel->routes, system_command_runner());
    forget_added_routes();
    for (auto& thread : tunnel->threads) thread.join();
    // The last holders of the adapter and the socket are gone: the adapter is closed.
    return ok_status();
}

TunnelStats embedded_stats() {
    auto& slot = embedded_tunnel();
    std::lock_guard lock(slot.mutex);
    if (!slot.tunnel) return {};
    std::lock_guard engine_lock(slot.tunnel->engine->mutex);
    const wg::EngineStats stats = slot.tunnel->engine->engine->stats();
    TunnelStats result;
    if (stats.since_last_handshake) {
        result.handshake_age =
            static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(*stats.since_last_handshake).count());
    }
    result.rx_bytes = stats.rx_bytes;
    result.tx_bytes = stats.tx_bytes;
    return result;
}

std::optional<std::string> embedded_fault() {
    auto& slot = embedded_tunnel();
    StopFlag running;
    std::uint32_t if_index = 0;
    {
        std::lock_guard lock(slot.mutex);
        if (!slot.tunnel) return std::nullopt;
        if (auto text = slot.tunnel->fault->text()) return text;
        running = slot.tunnel->stop;
        if_index = slot.tunnel->routes.if_index;
    }
    // Routes removed from outside leave the tunnel up with traffic passing beside it. A table
    // that cannot be read says nothing either way.
    const auto routes = interface_routes(if_index);
    if (!routes || half_routes_in_place(*routes)) return std::nullopt;
    // A stop takes the tunnel out of the slot before it removes the routes: only a tunnel still
    // there lost them to someone else.
    std::lock_guard lock(slot.mutex);
    if (!slot.tunnel || slot.tunnel->stop != running) return std::nullopt;
    return std::string(ROUTES_REMOVED_TEXT);
}

void embedded_tune_pumps(std::optional<PumpTuning> tuning) {
    auto& slot = embedded_tunnel();
    std::lock_guard lock(slot.mutex);
    slot.tuning = tuning;
}

bool embedded_running() {
    auto& slot = embedded_tunnel();
    std::lock_guard lock(slot.mutex);
    return slot.tunnel.has_value();
}

}  // namespace ostrel
