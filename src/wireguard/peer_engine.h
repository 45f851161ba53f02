#pragma once
// The engine for one peer: sessions, the handshake in progress, the waiting packets and the
// timer state. Packet handling is in peer_engine.cpp, the timers in peer_timers.cpp.

#include <optional>

#include "wireguard/cookie.h"
#include "wireguard/engine.h"
#include "wireguard/handshake.h"
#include "wireguard/packet_queue.h"
#include "wireguard/session.h"

namespace ostrel::wg {

class PeerEngine final : public Engine {
public:
    PeerEngine(const EngineConfig& config, EngineEnvironment environment);
    ~PeerEngine() override;

    EngineOutput encapsulate(std::span<const std::uint8_t> packet, std::span<std::uint8_t> out) override;
    EngineOutput decapsulate(std::optional<std::span<const std::uint8_t>> source,
                             std::span<const std::uint8_t> datagram, std::span<std::uint8_t> out) override;
    EngineOutput encapsulate_deferred(std::span<const std::uint8_t> packet, std::span<std::uint8_t> out,
                                      CryptoJob& job) override;
    EngineOutput decapsulate_deferred(std::optional<std::span<const std::uint8_t>> source,
                                      std::span<const std::uint8_t> datagram, std::span<std::uint8_t> out,
                                      CryptoJob& job) override;
    EngineOutput finish_open(CryptoJob& job, std::span<std::uint8_t> out) override;
    EngineOutput update_timers(std::span<std::uint8_t> out) override;
    EngineStats stats() const override;

private:
    using Time = std::chrono::nanoseconds;
    using Out = std::span<std::uint8_t>;
    using In = std::span<const std::uint8_t>;

    EngineOutput on_initiation(In source, In msg, Out out, Time now);
    EngineOutput on_response(In source, In msg, Out out, Time now);
    EngineOutput on_cookie_reply(In msg, Time now);
    // A transport message up to its opening, which `job` then holds.
    EngineOutput on_data(In msg, Out out, Time now, CryptoJob& job);
    // Under load, a handshake message without a valid MAC2 is answered with a cookie reply.
    std::optional<EngineOutput> check_macs(In source, In msg, std::size_t mac1_offset, Out out, Time now);

    // Seals the packet (or nothing: a keepalive) that already sits at out[16, 16 + length).
    EngineOutput seal(Session& session, std::size_t length, Out out, Time now);
    // As seal, with the cipher work left in `job`: header, padding, counter and accounting done.
    EngineOutput lay_out(Session& session, std::size_t length, Out out, Time now, CryptoJob& job);
    EngineOutput keepalive(Out out, Time now);
    // The oldest waiting packet, when a session can carry it.
    EngineOutput flush_one(Out out, Time now);
    // A new initiation unless one went out less than a rekey time-out ago.
    EngineOutput initiate_if_allowed(Out out, Time now);
    EngineOutput send_initiation(Out out, Time now);
    EngineOutput sent(In datagram, Time now, bool carries_data);
    Session* session_for(std::uint32_t local_index);
    Session* session_by_serial(std::uint64_t serial);
    std::uint32_t new_index();
    bool under_load(Time now);
    void give_up();
    // Wipes every session; a handshake in progress keeps its fresh ephemeral key.
    void zero_session_keys();

    EngineEnvironment env_;
    Identity identity_;
    CookieStamper stamper_;
    CookieChecker checker_;
    std::optional<Time> persistent_keepalive_;

    Session current_;
    Session previous_;
    Session next_;  // made as responder, waiting for the initiator's first data packet
    std::uint64_t sessions_started_ = 0;

    InitiatorState initiator_;
    bool handshake_pending_ = false;
    Time attempt_started_{};
    std::optional<Time> last_initiation_sent_;
    Time jitter_{};
    bool rekey_wanted_ = false;
    std::optional<Timestamp> greatest_timestamp_;

    PacketQueue queue_;

    std::optional<Time> last_sent_;
    std::optional<Time> awaiting_reply_since_;  // data sent, nothing received since
    bool keepalive_owed_ = false;                // data received, nothing sent since
    Time data_received_at_{};
    std::optional<Time> last_handshake_;
    std::optional<Time> last_key_made_;  // when the newest session was made

    Time load_window_start_{};
    unsigned load_count_ = 0;

    std::uint64_t tx_bytes_ = 0;
    std::uint64_t rx_bytes_ = 0;
};

}  // namespace ostrel::wg
