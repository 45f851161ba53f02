#pragma once
// Protocol constants: message layouts, labels and the timer values of the protocol.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ostrel::wg {

using namespace std::chrono_literals;

inline constexpr std::string_view CONSTRUCTION = "Noise_IKpsk2_25519_ChaChaPoly_BLAKE2s";
inline constexpr std::string_view IDENTIFIER = "WireGuard v1 zx2c4 Jason@zx2c4.com";
inline constexpr std::string_view LABEL_MAC1 = "mac1----";
inline constexpr std::string_view LABEL_COOKIE = "cookie--";

enum MessageType : std::uint8_t {
    HANDSHAKE_INITIATION = 1,
    HANDSHAKE_RESPONSE = 2,
    COOKIE_REPLY = 3,
    TRANSPORT_DATA = 4,
};

// Handshake initiation: type, reserved(3), sender, ephemeral, static (sealed), timestamp (sealed),
// mac1, mac2.
namespace initiation {
inline constexpr std::size_t SENDER = 4, EPHEMERAL = 8, STATIC = 40, TIMESTAMP = 88, MAC1 = 116,
                             MAC2 = 132, SIZE = 148;
}
// Handshake response: type, reserved(3), sender, receiver, ephemeral, empty (sealed), mac1, mac2.
namespace response {
inline constexpr std::size_t SENDER = 4, RECEIVER = 8, EPHEMERAL = 12, SEALED_EMPTY = 44, MAC1 = 60,
                             MAC2 = 76, SIZE = 92;
}
// Cookie reply: type, reserved(3), receiver, nonce, cookie (sealed).
namespace cookie_reply {
inline constexpr std::size_t RECEIVER = 4, NONCE = 8, COOKIE = 32, SIZE = 64;
}
// Transport data: type, reserved(3), receiver, counter, packet (sealed).
namespace transport {
inline constexpr std::size_t RECEIVER = 4, COUNTER = 8, PACKET = 16, HEADER_SIZE = 16, MIN_SIZE = 32;
}

inline constexpr std::size_t TAI64N_SIZE = 12;
inline constexpr std::size_t PADDING_MULTIPLE = 16;

inline constexpr std::uint64_t REKEY_AFTER_MESSAGES = 1ull << 60;
inline constexpr std::uint64_t REJECT_AFTER_MESSAGES = ~0ull - (1ull << 13);  // 2^64 - 2^13 - 1
inline constexpr std::chrono::nanoseconds REKEY_AFTER_TIME = 120s;
inline constexpr std::chrono::nanoseconds REJECT_AFTER_TIME = 180s;
inline constexpr std::chrono::nanoseconds REKEY_ATTEMPT_TIME = 90s;
inline constexpr std::chrono::nanoseconds REKEY_TIMEOUT = 5s;
inline constexpr std::chrono::nanoseconds REKEY_TIMEOUT_JITTER_MAX = 333ms;
inline constexpr std::chrono::nanoseconds KEEPALIVE_TIMEOUT = 10s;
inline constexpr std::chrono::nanoseconds COOKIE_SECRET_LIFETIME = 120s;
inline constexpr std::chrono::nanoseconds COOKIE_LIFETIME = 120s;
// Initiator of the current session, receiving: rekey before the peer stops accepting it.
inline constexpr std::chrono::nanoseconds REKEY_ON_RECEIVE_AGE = REJECT_AFTER_TIME - KEEPALIVE_TIMEOUT - REKEY_TIMEOUT;
// With no new handshake for this long, every key is zeroed.
inline constexpr std::chrono::nanoseconds ZERO_KEYS_AFTER = 3 * REJECT_AFTER_TIME;

// Handshake messages per second that the engine accepts before it asks for cookies.
inline constexpr unsigned HANDSHAKES_PER_SECOND_UNDER_LOAD = 20;
// Packets kept while no session exists; the oldest is dropped when a new one comes.
inline constexpr std::size_t QUEUE_CAPACITY = 64;
inline constexpr std::size_t QUEUE_SLOT_SIZE = 1600;

}  // namespace ostrel::wg
