#pragma once
// The Noise_IKpsk2 handshake in both roles: building and reading the initiation and the response,
// and deriving the transport keys. MAC1/MAC2 are added and checked elsewhere (cookie.h).

#include <array>
#include <cstdint>
#include <span>

#include "common/result.h"
#include "wireguard/crypto.h"
#include "wireguard/engine.h"
#include "wireguard/protocol.h"

namespace ostrel::wg {

using Timestamp = std::array<std::uint8_t, TAI64N_SIZE>;

// TAI64N of a wall-clock time since the Unix epoch.
Timestamp tai64n(std::chrono::nanoseconds since_epoch);

// The long-lived keys and the values derived from them once.
struct Identity {
    Key static_private{};
    Key static_public{};
    Key peer_public{};
    Key preshared{};  // zero when none is configured
    Key static_static{};  // DH(static_private, peer_public)
    bool static_static_valid = false;
    // HASH(HASH(construction) || identifier) followed by the responder's static key, per role.
    Key chaining_start{};
    Key hash_as_initiator{};
    Key hash_as_responder{};

    static Identity make(const EngineConfig& config);
    void wipe_all();
};

// The state an initiator keeps between its initiation and the response.
struct InitiatorState {
    std::uint32_t local_index = 0;
    Key chaining{};
    Key hash{};
    Key ephemeral_private{};
    void wipe_all();
};

// What the responder learned from a valid initiation.
struct ReceivedInitiation {
    std::uint32_t remote_index = 0;
    Key chaining{};
    Key hash{};
    Key remote_ephemeral{};
    Timestamp timestamp{};
    void wipe_all();
};

struct SessionKeys {
    Key send{};
    Key receive{};
    std::uint32_t remote_index = 0;
    void wipe_all();
};

// Fills msg[0, mac1) of an initiation; `ephemeral_private` is used and kept in `state`.
Status<EngineError> write_initiation(const Identity& id, const Key& ephemeral_private, const Timestamp& now,
                                     std::uint32_t sender, std::span<std::uint8_t, initiation::SIZE> msg,
                                     InitiatorState& state);
// Reads an initiation whose length, type and MACs were checked.
Result<ReceivedInitiation, EngineError> read_initiation(const Identity& id,
                                                        std::span<const std::uint8_t, initiation::SIZE> msg);
// Fills msg[0, mac1) of the response and derives the responder's keys.
Status<EngineError> write_response(const Identity& id, ReceivedInitiation& received, const Key& ephemeral_private,
                                   std::uint32_t sender, std::span<std::uint8_t, response::SIZE> msg,
                                   SessionKeys& keys);
// Reads a response to `state` and derives the initiator's keys.
Result<SessionKeys, EngineError> read_response(const Identity& id, const InitiatorState& state,
                                               std::span<const std::uint8_t, response::SIZE> msg);

// Little-endian 32-bit fields of the messages.
inline void put_u32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline std::uint32_t get_u32(const std::uint8_t* at) {
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 | std::uint32_t{at[3]} << 24;
}

}  // namespace ostrel::wg
