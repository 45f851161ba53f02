// decapsulate on outside input. The first byte picks how the rest reaches the engine:
//   0: the bytes as a datagram;
//   1: the bytes as the inner packet of a genuine transport message (the inner packet parser);
//   2: a genuine transport message, an initiation or a response with one byte changed
//      (rest: which message, the offset, the change);
//   3: a datagram followed by the empty-datagram drain and a timer step;
//   4: a genuine initiation or response with bytes changed and MAC1 computed anew, so that the
//      change gets past the MAC check into the handshake itself (rest: which message, then
//      pairs of offset and value).
// A pair of engines with a completed handshake serves a thousand inputs; the clock moves 100 ms
// per input, so that the load limit and the timers come and go, and the sessions never expire.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "wireguard/cookie.h"
#include "wireguard/crypto.h"
#include "wireguard/engine.h"
#include "wireguard/protocol.h"

namespace {

using ostrel::wg::Engine;
using ostrel::wg::EngineOutput;

constexpr std::size_t BUFFER_SIZE = 1600;

constexpr int INPUTS_PER_PAIR = 1000;
std::chrono::nanoseconds now = std::chrono::seconds(1000);

ostrel::wg::EngineEnvironment fuzz_environment(std::uint64_t seed) {
    ostrel::wg::EngineEnvironment env;
    env.monotonic_now = [] { return now; };
    env.wall_now = [] { return std::chrono::nanoseconds(std::chrono::seconds(1'700'000'000)) + now; };
    env.random_bytes = [state = seed](std::span<std::uint8_t> out) mutable {
        for (auto& b : out) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            b = static_cast<std::uint8_t>(state >> 56);
        }
    };
    return env;
}

struct Fixture {
    std::unique_ptr<Engine> sender, receiver;
    std::vector<std::uint8_t> initiation, response;
    std::array<std::uint8_t, BUFFER_SIZE> out{};
    ostrel::wg::Key receiver_public{};

    Fixture() {
        ostrel::wg::EngineConfig a, b;
        a.static_private.fill(0x11);
        b.static_private.fill(0x22);
        a.peer_public = ostrel::wg::public_key_of(b.static_private);
        b.peer_public = ostrel::wg::public_key_of(a.static_private);
        b.persistent_keepalive_seconds = 25;
        receiver_public = a.peer_public;
        sender = Engine::create(a, fuzz_environment(1));
        receiver = Engine::create(b, fuzz_environment(2));
        std::array<std::uint8_t, BUFFER_SIZE> x{}, y{};
        std::vector<std::uint8_t> packet(40, 0);
        packet[0] = 0x45;
        packet[3] = 40;
        const EngineOutput init = sender->encapsulate(packet, x);
        initiation.assign(init.data.begin(), init.data.end());
        const EngineOutput reply = receiver->decapsulate(std::nullopt, init.data, y);
        response.assign(reply.data.begin(), reply.data.end());
        const EngineOutput first = sender->decapsulate(std::nullopt, reply.data, x);
        receiver->decapsulate(std::nullopt, first.data, y);
    }

    void deliver(std::span<const std::uint8_t> datagram) {
        const std::uint8_t source[] = {10, 0, 0, 1, 0x1f, 0x90};
        receiver->decapsulate(std::span<const std::uint8_t>(source), datagram, out);
    }

    // MAC1 as the sender computes it, so the receiver takes the message to its handshake.
    void stamp_mac1(std::vector<std::uint8_t>& message) {
        namespace wg = ostrel::wg;
        const std::size_t mac1 = message[0] == wg::HANDSHAKE_INITIATION ? wg::initiation::MAC1 : wg::response::MAC1;
        wg::CookieStamper(receiver_public).stamp(message, mac1, now);
    }

    std::vector<std::uint8_t> seal(std::span<const std::uint8_t> packet) {
        std::array<std::uint8_t, BUFFER_SIZE> sealed{};
        const EngineOutput o = sender->encapsulate(packet, sealed);
        if (o.kind != EngineOutput::Kind::WriteToNetwork) return {};
        return {o.data.begin(), o.data.end()};
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::unique_ptr<Fixture> pair;
    static int inputs = 0;
    if (inputs++ % INPUTS_PER_PAIR == 0) pair = std::make_unique<Fixture>();
    now += std::chrono::milliseconds(100);
    Fixture& fixture = *pair;
    if (size == 0) return 0;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    switch (data[0] % 5) {
        case 0:
            fixture.deliver(rest);
            break;
        case 1:
            if (auto sealed = fixture.seal(rest); !sealed.empty()) fixture.deliver(sealed);
            break;
        case 2: {
            if (rest.size() < 4) break;
            std::vector<std::uint8_t> message;
            if (rest[0] % 3 == 0) {
                message = fixture.seal(rest.subspan(4));
            } else {
                message = rest[0] % 3 == 1 ? fixture.initiation : fixture.response;
            }
            if (message.empty()) break;
            const std::size_t at = (std::size_t{rest[1]} << 8 | rest[2]) % message.size();
            message[at] ^= rest[3] | 1;
            fixture.deliver(message);
            break;
        }
        case 4: {
            if (rest.empty()) break;
            std::vector<std::uint8_t> message = rest[0] % 2 == 0 ? fixture.initiation : fixture.response;
            for (std::size_t i = 1; i + 1 < rest.size(); i += 2) message[rest[i] % message.size()] = rest[i + 1];
            message[0] = rest[0] % 2 == 0 ? ostrel::wg::HANDSHAKE_INITIATION : ostrel::wg::HANDSHAKE_RESPONSE;
            fixture.stamp_mac1(message);
            fixture.deliver(message);
            break;
        }
        default:
            fixture.deliver(rest);
            while (fixture.receiver->decapsulate(std::nullopt, {}, fixture.out).kind ==
                   EngineOutput::Kind::WriteToNetwork) {
            }
            fixture.receiver->update_timers(fixture.out);
            break;
    }
    return 0;
}
