/*
 * Fills, moves and wipes a session, clearing the target before new keys go in.
 */
#include "wireguard/session.h"

namespace ostrel::wg {

void Session::start(const SessionKeys& keys, std::uint32_t local, bool as_initiator, std::chrono::nanoseconds now,
                    std::uint64_t serial_number) {
    clear();
    active = true;
    initiator = as_initiator;
    local_index = local;
    remote_index = keys.remote_index;
    send_key = keys.send;
    receive_key = keys.receive;
    created = now;
    serial = serial_number;
}

void Session::take(Session& from) {
    // Taking from itself would wipe the keys before the copy.
    if (&from == this) return;
    clear();
    *this = from;
    from.clear();
}

void Session::clear() {
    wipe_bytes(send_key);
    wipe_bytes(receive_key);
    // From here can_send and can_receive refuse, whatever created still holds.
    active = false;
    initiator = false;
    send_counter = 0;
    serial = 0;
    replay.reset();
}

}  // namespace ostrel::wg
