/*
 * Runs engines against each other without a network or real waiting. A test starts each Peer with
 * the other's public key, then passes the data of one side's Output to the other side's receive.
 * Time moves only when the test changes the Clock, which peers can share, and randomness comes
 * from each Peer's seed, so a run can be repeated exactly. Engine calls write into one buffer per
 * Peer, so the result is copied into an Output before the next call reuses it.
 */
#pragma once
// Two engines that know each other's keys, a fake clock and a seeded random source, and a
// small wire between them.

#include <array>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <random>
#include <vector>

#include "wireguard/crypto.h"
#include "wireguard/engine.h"

namespace ostrel::wg::test {

using namespace std::chrono_literals;
using Packet = std::vector<std::uint8_t>;

// What one engine call produced, copied out of its buffer.
struct Output {
    EngineOutput::Kind kind = EngineOutput::Kind::Done;
    EngineError error = EngineError::InvalidPacket;
    Packet data;
    std::array<std::uint8_t, 16> source{};

    bool is_datagram() const { return kind == EngineOutput::Kind::WriteToNetwork; }
    // WireGuard numbers its message types from 1, so 0 can stand for no data.
    std::uint8_t type() const { return data.empty() ? 0 : data[0]; }
};

inline Output copy_of(const EngineOutput& o) {
    return {o.kind, o.error, Packet(o.data.begin(), o.data.end()), o.source};
}

// An IPv4 packet of `length` bytes from 10.0.0.`from` whose payload bytes carry `tag`.
inline Packet ipv4_packet(std::size_t length, std::uint8_t from, std::uint8_t tag = 0) {
    // The length must be at least 16, as bytes up to p[15] are written below. Header bytes not set
    // there keep the tag too.
    Packet p(length, tag);
    // Version 4 and a header of 5 words of 4 bytes, 20 bytes in all.
    p[0] = 0x45;
    p[1] = 0;
    // Total length, high byte first: 300 is stored as 1 and 44.
    p[2] = static_cast<std::uint8_t>(length >> 8);
    p[3] = static_cast<std::uint8_t>(length);
    p[12] = 10;
    p[13] = p[14] = 0;
    p[15] = from;
    return p;
}

struct Clock {
    std::chrono::nanoseconds monotonic = 1000s;
    std::chrono::nanoseconds wall = std::chrono::seconds(1'700'000'000);
    void advance(std::chrono::nanoseconds d) {
        monotonic += d;
        wall += d;
    }
};

class Peer {
public:
    // The private key is the first thing drawn from the seed, so public_key works before start,
    // and peers with equal seeds would share a key.
    Peer(Clock& clock, std::uint64_t seed) : clock_(clock), random_(seed) { fill(static_private); }

    Key static_private{};
    Key public_key() const { return public_key_of(static_private); }

    EngineEnvironment environment() {
        EngineEnvironment env;
        // The callbacks hold `this`, so the Peer must stay at its address for as long as its
        // engine is used.
        env.monotonic_now = [this] { return clock_.monotonic; };
        env.wall_now = [this] { return clock_.wall; };
        env.random_bytes = [this](std::span<std::uint8_t> out) { fill(out); };
        return env;
    }
    void start(const Key& peer_public, std::optional<std::uint16_t> keepalive = std::nullopt,
               std::optional<Key> preshared = std::nullopt) {
        EngineConfig config;
        config.static_private = static_private;
        config.peer_public = peer_public;
        config.preshared_key = preshared;
        config.persistent_keepalive_seconds = keepalive;
        // Starting again replaces the engine but keeps the key, and the random sequence continues
        // where it was.
        engine = Engine::create(config, environment());
    }

    Output send(const Packet& packet) { return copy_of(engine->encapsulate(packet, buffer_)); }
    Output receive(const Packet& datagram, std::span<const std::uint8_t> source = {}) {
        return copy_of(engine->decapsulate(source, datagram, buffer_));
    }
    Output drain() { return copy_of(engine->decapsulate(std::nullopt, {}, buffer_)); }
    Output tick() { return copy_of(engine->update_timers(buffer_)); }

    std::unique_ptr<Engine> engine;
    // Session indices to hand out (the engine draws 4 random bytes for one) before the seeded ones.
    std::deque<std::uint32_t> indices;

private:
    void fill(std::span<std::uint8_t> out) {
        // Any request for exactly 4 bytes takes a queued index, lowest byte first: 0x01020304 is
        // written as 4, 3, 2, 1.
        if (out.size() == 4 && !indices.empty()) {
            for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(indices.front() >> (8 * i));
            indices.pop_front();
            return;
        }
        // Each byte uses up one draw, so an added or reordered request changes the random values
        // that follow.
        for (auto& b : out) b = static_cast<std::uint8_t>(random_());
    }
    // Held by reference, so the Clock must outlive the Peer.
    Clock& clock_;
    std::mt19937_64 random_;
    std::array<std::uint8_t, 1600> buffer_{};
};

}  // namespace ostrel::wg::test
