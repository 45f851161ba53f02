#pragma once
// Protocol constants: message layouts, labels and the timer values of the protocol.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ostrel::wg {

using namespace std::chrono_literals;

inline constexpr std::string_view kConstruction = "Noise_IKpsk2_25519_ChaChaPoly_BLAKE2s";
inline constexpr std::string_view kIdentifier = "WireGuard v1 zx2c4 Jason@zx2c4.com";
inline constexpr std::string_view kLabelMac1 = "mac1----";
inline constexpr std::string_view kLabelCookie = "cookie--";

enum MessageType : std::uint8_t {
    kHandshakeInitiation = 1,
    kHandshakeResponse = 2,
    kCookieReply = 3,
    kTransportData = 4,
};

// Handshake initiation: type, reserved(3), sender, ephemeral, static (sealed), timestamp (sealed),
// mac1, mac2.
namespace initiation {
inline constexpr std::size_t kSender = 4, kEphemeral = 8, kStatic = 40, kTimestamp = 88, kMac1 = 116,
                             kMac2 = 132, kSize = 148;
}
// Handshake response: type, reserved(3), sender, receiver, ephemeral, empty (sealed), mac1, mac2.
namespace response {
inline constexpr std::size_t kSender = 4, kReceiver = 8, kEphemeral = 12, kEmpty = 44, kMac1 = 60,
                             kMac2 = 76, kSize = 92;
}
// Cookie reply: type, reserved(3), receiver, nonce, cookie (sealed).
namespace cookie_reply {
inline constexpr std::size_t kReceiver = 4, kNonce = 8, kCookie = 32, kSize = 64;
}
// Transport data: type, reserved(3), receiver, counter, packet (sealed).
namespace transport {
inline constexpr std::size_t kReceiver = 4, kCounter = 8, kPacket = 16, kHeaderSize = 16, kMinSize = 32;
}

inline constexpr std::size_t kTai64nSize = 12;
inline constexpr std::size_t kPaddingMultiple = 16;

inline constexpr std::uint64_t kRekeyAfterMessages = 1ull << 60;
inline constexpr std::uint64_t kRejectAfterMessages = ~0ull - (1ull << 13);  // 2^64 - 2^13 - 1
inline constexpr std::chrono::nanoseconds kRekeyAfterTime = 120s;
inline constexpr std::chrono::nanoseconds kRejectAfterTime = 180s;
inline constexpr std::chrono::nanoseconds kRekeyAttemptTime = 90s;
inline constexpr std::chrono::nanoseconds kRekeyTimeout = 5s;
inline constexpr std::chrono::nanoseconds kRekeyTimeoutJitterMax = 333ms;
inline constexpr std::chrono::nanoseconds kKeepaliveTimeout = 10s;
inline constexpr std::chrono::nanoseconds kCookieSecretLifetime = 120s;
inline constexpr std::chrono::nanoseconds kCookieLifetime = 120s;
// Initiator of the current session, receiving: rekey before the peer stops accepting it.
inline constexpr std::chrono::nanoseconds kRekeyOnReceiveAge = kRejectAfterTime - kKeepaliveTimeout - kRekeyTimeout;
// With no new handshake for this long, every key is zeroed.
inline constexpr std::chrono::nanoseconds kZeroKeysAfter = 3 * kRejectAfterTime;

// Handshake messages per second that the engine accepts before it asks for cookies.
inline constexpr unsigned kHandshakesPerSecondUnderLoad = 20;
// Packets kept while no session exists; the oldest is dropped when a new one comes.
inline constexpr std::size_t kQueueCapacity = 64;
inline constexpr std::size_t kQueueSlotSize = 1600;

}  // namespace ostrel::wg
