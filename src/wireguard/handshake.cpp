/*
 * Computes both sides of the handshake by folding each message field into a running chaining key
 * and transcript hash, then splits the final chaining key into two transport keys. The flow is
 * write_initiation, read_initiation, write_response, read_response, and each reader must repeat
 * its writer's mixing steps in the same order, or the next tag fails to open. Identity supplies
 * starting values computed once; InitiatorState and ReceivedInitiation carry the chaining key and
 * hash from the first message to the second. Callers supply the ephemeral keys, sender indices and
 * time.
 */
#include "wireguard/handshake.h"

#include <cstring>

namespace ostrel::wg {
namespace {

// The result views the characters of `s` without copying them, so the string must outlive its use.
Bytes text(std::string_view s) { return Bytes(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); }

// C = KDF1(C, input)
void mix_key(Key& chaining, Bytes input) {
    Key* outputs[] = {&chaining};
    kdf(chaining, input, outputs);
}

// (C, k) = KDF2(C, input)
void mix_key(Key& chaining, Key& key, Bytes input) {
    Key next;
    Key* outputs[] = {&next, &key};
    kdf(chaining, input, outputs);
    chaining = next;
    wipe_bytes(next);
}

// (C, k) = KDF2(C, DH(private, public)); fails on an all-zero shared secret.
bool mix_dh(Key& chaining, Key& key, const Key& private_key, const Key& public_key) {
    Key shared;
    if (!dh(private_key, public_key, shared)) return false;
    mix_key(chaining, key, shared);
    wipe_bytes(shared);
    return true;
}

// The old hash goes in ahead of the input, so the result depends on every earlier field and on
// their order.
void mix_hash(Key& hash_value, Bytes input) { hash_value = hash({hash_value, input}); }

// (C, tau, k) = KDF3(C, psk); H = HASH(H || tau)
void mix_preshared(Key& chaining, Key& hash_value, Key& key, const Key& preshared) {
    Key next, tau;
    Key* outputs[] = {&next, &tau, &key};
    kdf(chaining, preshared, outputs);
    chaining = next;
    mix_hash(hash_value, tau);
    wipe_bytes(next);
    wipe_bytes(tau);
}

// `first` is the key for initiator-to-responder traffic. The initiator therefore passes (send,
// receive) and the responder (receive, send); the same order on both sides would leave them unable
// to read each other.
void derive_transport(const Key& chaining, Key& first, Key& second) {
    Key* outputs[] = {&first, &second};
    kdf(chaining, {}, outputs);
}

void write_header(std::uint8_t* msg, MessageType type) {
    msg[0] = type;
    // The receiving engine rejects a message in which one of these three bytes is not zero.
    msg[1] = msg[2] = msg[3] = 0;
}

}  // namespace

Timestamp tai64n(std::chrono::nanoseconds since_epoch) {
    // TAI64 labels start at 2^62; the 10 s are the TAI-UTC offset of 1970.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(since_epoch);
    // floor keeps the nanoseconds in 0..999999999 before the epoch too: -1 ns gives -1 s and
    // 999999999 ns. The unsigned addition then wraps as wanted, to a label ending in 09, where
    // time zero ends in 0a.
    const std::uint64_t label = 0x400000000000000aull + static_cast<std::uint64_t>(seconds.count());
    const auto nanos = static_cast<std::uint32_t>((since_epoch - seconds).count());
    Timestamp out;
    // Big-endian, seconds before nanoseconds, so that comparing two stamps byte by byte orders
    // them by time. The engine's replay rule relies on this.
    for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(label >> (56 - 8 * i));
    for (int i = 0; i < 4; ++i) out[8 + i] = static_cast<std::uint8_t>(nanos >> (24 - 8 * i));
    return out;
}

Identity Identity::make(const EngineConfig& config) {
    Identity id;
    id.static_private = config.static_private;
    id.static_public = public_key_of(config.static_private);
    id.peer_public = config.peer_public;
    if (config.preshared_key) id.preshared = *config.preshared_key;
    // A failed DH does not fail make; the flag records it, and write_initiation and
    // read_initiation refuse to run while it is false.
    id.static_static_valid = dh(id.static_private, id.peer_public, id.static_static);
    id.chaining_start = hash({text(kConstruction)});
    const Key start_hash = hash({id.chaining_start, text(kIdentifier)});
    // The transcript starts with the responder's static key. When we initiate, that is the peer's
    // key; when we respond, it is our own. Both ends thus start from the same hash.
    id.hash_as_initiator = hash({start_hash, id.peer_public});
    id.hash_as_responder = hash({start_hash, id.static_public});
    return id;
}

// Clears the secrets; what stays is derived from public keys and constants. static_static_valid
// also stays set, so the identity must not be used for a handshake afterwards.
void Identity::wipe_all() {
    wipe_bytes(static_private);
    wipe_bytes(preshared);
    wipe_bytes(static_static);
}

void InitiatorState::wipe_all() {
    wipe_bytes(chaining);
    wipe_bytes(hash);
    wipe_bytes(ephemeral_private);
}

void ReceivedInitiation::wipe_all() {
    wipe_bytes(chaining);
    wipe_bytes(hash);
}

void SessionKeys::wipe_all() {
    wipe_bytes(send);
    wipe_bytes(receive);
}

Status<EngineError> write_initiation(const Identity& id, const Key& ephemeral_private, const Timestamp& now,
                                     std::uint32_t sender, std::span<std::uint8_t, initiation::kSize> msg,
                                     InitiatorState& state) {
    if (!id.static_static_valid) return fail(EngineError::WrongKey);
    // From here the previous handshake in `state` is gone, even if the DH below fails.
    state.wipe_all();
    state.local_index = sender;
    state.ephemeral_private = ephemeral_private;
    state.chaining = id.chaining_start;
    state.hash = id.hash_as_initiator;

    write_header(msg.data(), kHandshakeInitiation);
    put_u32(&msg[initiation::kSender], sender);
    const Key ephemeral_public = public_key_of(ephemeral_private);
    std::memcpy(&msg[initiation::kEphemeral], ephemeral_public.data(), kKeySize);
    mix_key(state.chaining, ephemeral_public);
    mix_hash(state.hash, ephemeral_public);

    Key key;
    if (!mix_dh(state.chaining, key, ephemeral_private, id.peer_public)) return fail(EngineError::WrongKey);
    const auto sealed_static = msg.subspan(initiation::kStatic, kKeySize + kTagSize);
    // The hash so far is the associated data, which ties the sealed key to the fields before it.
    // It must be mixed after sealing, since the reader has to open the field with the same earlier
    // hash. Nonce 0 does not repeat under one key because each seal follows a fresh key
    // derivation.
    aead_encrypt(key, 0, id.static_public, state.hash, sealed_static);
    mix_hash(state.hash, sealed_static);

    // The static-static secret goes into the key that seals the timestamp, so opening it shows
    // that the sender holds the peer's private key, not just its public one.
    mix_key(state.chaining, key, id.static_static);
    const auto sealed_time = msg.subspan(initiation::kTimestamp, kTai64nSize + kTagSize);
    aead_encrypt(key, 0, now, state.hash, sealed_time);
    mix_hash(state.hash, sealed_time);
    wipe_bytes(key);
    return Unit{};
}

Result<ReceivedInitiation, EngineError> read_initiation(const Identity& id,
                                                        std::span<const std::uint8_t, initiation::kSize> msg) {
    if (!id.static_static_valid) return fail(EngineError::WrongKey);
    ReceivedInitiation in;
    in.remote_index = get_u32(&msg[initiation::kSender]);
    std::memcpy(in.remote_ephemeral.data(), &msg[initiation::kEphemeral], kKeySize);
    in.chaining = id.chaining_start;
    in.hash = id.hash_as_responder;
    mix_key(in.chaining, in.remote_ephemeral);
    // From the second field on, `in.chaining` and `in.hash` must match the initiator's values at
    // the same point.
    mix_hash(in.hash, in.remote_ephemeral);

    Key key;
    if (!mix_dh(in.chaining, key, id.static_private, in.remote_ephemeral)) return fail(EngineError::WrongKey);
    const auto sealed_static = msg.subspan(initiation::kStatic, kKeySize + kTagSize);
    Key peer_static;
    if (!aead_decrypt(key, 0, sealed_static, in.hash, peer_static)) {
        wipe_bytes(key);
        return fail(EngineError::InvalidAeadTag);
    }
    // One peer: the initiator must be it.
    if (!equal_ct(peer_static, id.peer_public)) {
        wipe_bytes(key);
        return fail(EngineError::WrongKey);
    }
    // The ciphertext with its tag is hashed, not the decrypted key, as the writer did.
    mix_hash(in.hash, sealed_static);

    mix_key(in.chaining, key, id.static_static);
    const auto sealed_time = msg.subspan(initiation::kTimestamp, kTai64nSize + kTagSize);
    // The key is wiped before the result is looked at, so both outcomes leave through the same
    // cleanup.
    const bool opened = aead_decrypt(key, 0, sealed_time, in.hash, in.timestamp);
    wipe_bytes(key);
    if (!opened) return fail(EngineError::InvalidAeadTag);
    mix_hash(in.hash, sealed_time);
    return in;
}

Status<EngineError> write_response(const Identity& id, ReceivedInitiation& received, const Key& ephemeral_private,
                                   std::uint32_t sender, std::span<std::uint8_t, response::kSize> msg,
                                   SessionKeys& keys) {
    // These are references: the response continues the initiation's transcript in place, so one
    // ReceivedInitiation can serve for one response.
    Key& chaining = received.chaining;
    Key& hash_value = received.hash;
    write_header(msg.data(), kHandshakeResponse);
    put_u32(&msg[response::kSender], sender);
    put_u32(&msg[response::kReceiver], received.remote_index);
    const Key ephemeral_public = public_key_of(ephemeral_private);
    std::memcpy(&msg[response::kEphemeral], ephemeral_public.data(), kKeySize);
    mix_key(chaining, ephemeral_public);
    mix_hash(hash_value, ephemeral_public);

    Key key;
    Key shared;
    if (!dh(ephemeral_private, received.remote_ephemeral, shared)) return fail(EngineError::WrongKey);
    // Ephemeral-ephemeral comes first, then our ephemeral with the peer's static key. No
    // encryption key is taken from either, so the single-output mix_key is enough.
    mix_key(chaining, shared);
    if (!dh(ephemeral_private, id.peer_public, shared)) return fail(EngineError::WrongKey);  // dh wiped it
    mix_key(chaining, shared);
    wipe_bytes(shared);

    mix_preshared(chaining, hash_value, key, id.preshared);
    const auto sealed_empty = msg.subspan(response::kEmpty, kTagSize);
    // Nothing is encrypted; the 16-byte tag alone proves that both sides reached the same key and
    // hash.
    aead_encrypt(key, 0, {}, hash_value, sealed_empty);
    mix_hash(hash_value, sealed_empty);
    wipe_bytes(key);

    derive_transport(chaining, keys.receive, keys.send);
    keys.remote_index = received.remote_index;
    received.wipe_all();
    return Unit{};
}

Result<SessionKeys, EngineError> read_response(const Identity& id, const InitiatorState& state,
                                               std::span<const std::uint8_t, response::kSize> msg) {
    // Working on copies keeps `state` as it was, so after a response that fails to open, a later
    // genuine one can still be read.
    Key chaining = state.chaining;
    Key hash_value = state.hash;
    Key remote_ephemeral;
    std::memcpy(remote_ephemeral.data(), &msg[response::kEphemeral], kKeySize);
    mix_key(chaining, remote_ephemeral);
    mix_hash(hash_value, remote_ephemeral);

    Key shared;
    bool valid = dh(state.ephemeral_private, remote_ephemeral, shared);
    if (valid) mix_key(chaining, shared);
    // The same secret as the responder's second DH, reached from the other side: our static
    // private key with its ephemeral public key. The && skips it when the first DH has failed.
    valid = valid && dh(id.static_private, remote_ephemeral, shared);
    if (!valid) {
        wipe_bytes(chaining);
        return fail(EngineError::WrongKey);
    }
    mix_key(chaining, shared);
    wipe_bytes(shared);

    Key key;
    mix_preshared(chaining, hash_value, key, id.preshared);
    const auto sealed_empty = msg.subspan(response::kEmpty, kTagSize);
    const bool opened = aead_decrypt(key, 0, sealed_empty, hash_value, {});
    wipe_bytes(key);
    if (!opened) {
        wipe_bytes(chaining);
        return fail(EngineError::InvalidAeadTag);
    }

    SessionKeys keys;
    // Send and receive are swapped compared with write_response.
    derive_transport(chaining, keys.send, keys.receive);
    // The responder's sender index is the one we must put into the data messages we address to it.
    keys.remote_index = get_u32(&msg[response::kSender]);
    wipe_bytes(chaining);
    return keys;
}

}  // namespace ostrel::wg
