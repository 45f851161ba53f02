#pragma once
// One transport session: the two keys of a completed handshake, the send counter and the replay
// window of the receive direction.

#include <chrono>
#include <cstdint>

#include "wireguard/handshake.h"
#include "wireguard/protocol.h"
#include "wireguard/replay_window.h"

namespace ostrel::wg {

struct Session {
    bool active = false;
    bool initiator = false;
    std::uint32_t local_index = 0;
    std::uint32_t remote_index = 0;
    Key send_key{};
    Key receive_key{};
    std::uint64_t send_counter = 0;
    ReplayWindow replay;
    std::chrono::nanoseconds created{};
    // Tells this session from every other of its engine, also after a move (a deferred opening
    // finds its session by it).
    std::uint64_t serial = 0;

    void start(const SessionKeys& keys, std::uint32_t local, bool as_initiator, std::chrono::nanoseconds now,
               std::uint64_t serial_number);
    // Moves `from` into this session (whose keys are wiped first) and wipes `from`.
    void take(Session& from);
    void clear();

    bool can_send(std::chrono::nanoseconds now) const {
        return active && now - created < REJECT_AFTER_TIME && send_counter < REJECT_AFTER_MESSAGES;
    }
    bool can_receive(std::chrono::nanoseconds now) const { return active && now - created < REJECT_AFTER_TIME; }
};

}  // namespace ostrel::wg
