// The timers of the protocol, polled by update_timers, and the handshake attempts they drive.
#include "wireguard/peer_engine.h"

namespace ostrel::wg {

EngineOutput PeerEngine::update_timers(std::span<std::uint8_t> out) {
    const Time now = env_.monotonic_now();
    if (last_key_made_ && now - *last_key_made_ >= kZeroKeysAfter) zero_session_keys();

    if (handshake_pending_ && now - last_initiation_sent_.value_or(now) >= kRekeyTimeout + jitter_) {
        if (now - attempt_started_ >= kRekeyAttemptTime) {
            give_up();
        } else {
            return send_initiation(out, now);
        }
    }
    if (rekey_wanted_ && !handshake_pending_) return initiate_if_allowed(out, now);
    // Data sent and nothing heard back for a while: the session is presumed dead.
    if (awaiting_reply_since_ && now - *awaiting_reply_since_ >= kKeepaliveTimeout + kRekeyTimeout) {
        awaiting_reply_since_.reset();
        if (!handshake_pending_) return initiate_if_allowed(out, now);
    }
    if (auto flushed = flush_one(out, now); flushed.kind != EngineOutput::Kind::Done) return flushed;
    // Data received and nothing sent back for a while: tell the peer we are alive.
    if (keepalive_owed_ && now - data_received_at_ >= kKeepaliveTimeout) {
        keepalive_owed_ = false;
        return keepalive(out, now);
    }
    if (persistent_keepalive_ && (!last_sent_ || now - *last_sent_ >= *persistent_keepalive_)) {
        if (current_.can_send(now)) return keepalive(out, now);
        if (!handshake_pending_) return initiate_if_allowed(out, now);
    }
    return done();
}

EngineOutput PeerEngine::initiate_if_allowed(Out out, Time now) {
    if (last_initiation_sent_ && now - *last_initiation_sent_ < kRekeyTimeout) return done();
    const bool starting = !handshake_pending_;
    EngineOutput sent_now = send_initiation(out, now);
    if (starting && sent_now.kind == EngineOutput::Kind::WriteToNetwork) {
        attempt_started_ = now;
        handshake_pending_ = true;
    }
    return sent_now;
}

EngineOutput PeerEngine::send_initiation(Out out, Time now) {
    if (out.size() < initiation::kSize) return error(EngineError::DestinationBufferTooSmall);
    Key ephemeral;
    env_.random_bytes(ephemeral);
    const auto written = write_initiation(identity_, ephemeral, tai64n(env_.wall_now()), new_index(),
                                          out.first<initiation::kSize>(), initiator_);
    wipe_bytes(ephemeral);
    if (!written) {
        give_up();
        return error(written.error());
    }
    stamper_.stamp(out.first(initiation::kSize), initiation::kMac1, now);
    last_initiation_sent_ = now;
    rekey_wanted_ = false;
    // Up to a third of a second later each time, so that two peers do not keep colliding.
    std::uint8_t r[2];
    env_.random_bytes(r);
    jitter_ = std::chrono::milliseconds((r[0] << 8 | r[1]) % (kRekeyTimeoutJitterMax / std::chrono::milliseconds(1) + 1));
    return sent(out.first(initiation::kSize), now, false);
}

void PeerEngine::give_up() {
    handshake_pending_ = false;
    rekey_wanted_ = false;
    initiator_.wipe_all();
    queue_.clear();
    awaiting_reply_since_.reset();
}

void PeerEngine::zero_session_keys() {
    current_.clear();
    previous_.clear();
    next_.clear();
    last_key_made_.reset();
}

}  // namespace ostrel::wg
