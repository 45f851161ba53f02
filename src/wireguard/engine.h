#pragma once
// Our WireGuard protocol engine (Noise_IKpsk2, cookies, transport data, timers), with one
// peer. Not thread-safe: the caller holds one lock around every call.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace ostrel::wg {

using Key = std::array<std::uint8_t, 32>;

// Clocks and randomness are injected so that tests are exact.
struct EngineEnvironment {
    // Monotonic time since an arbitrary origin.
    std::function<std::chrono::nanoseconds()> monotonic_now;
    // Wall-clock time since the Unix epoch, for TAI64N timestamps.
    std::function<std::chrono::nanoseconds()> wall_now;
    // Fills the buffer with random bytes.
    std::function<void(std::span<std::uint8_t>)> random_bytes;

    static EngineEnvironment system();
};

struct EngineConfig {
    Key static_private{};
    Key peer_public{};
    std::optional<Key> preshared_key;
    std::optional<std::uint16_t> persistent_keepalive_seconds;
};

enum class EngineError : std::uint8_t {
    DestinationBufferTooSmall,
    IncorrectPacketLength,
    UnexpectedPacket,
    WrongPacketType,
    WrongIndex,
    WrongKey,
    InvalidTai64nTimestamp,
    WrongTai64nTimestamp,
    InvalidMac,
    InvalidAeadTag,
    InvalidCounter,
    DuplicateCounter,
    InvalidPacket,
    NoCurrentSession,
    LockFailed,
    ConnectionExpired,
    UnderLoad,
};

// What one call produced. `data` lies inside the caller's output buffer.
struct EngineOutput {
    enum class Kind : std::uint8_t { Done, Error, WriteToNetwork, WriteToTunnelV4, WriteToTunnelV6 };
    Kind kind = Kind::Done;
    std::span<const std::uint8_t> data;
    EngineError error = EngineError::InvalidPacket;
    // For packets to the tunnel: the inner source address (4 or 16 bytes used).
    std::array<std::uint8_t, 16> source{};
};

struct EngineStats {
    // Time since the last completed handshake; none when there has been none.
    std::optional<std::chrono::nanoseconds> since_last_handshake;
    std::uint64_t tx_bytes = 0;
    std::uint64_t rx_bytes = 0;
};

class Engine {
public:
    // Never fails.
    static std::unique_ptr<Engine> create(const EngineConfig& config,
                                          EngineEnvironment environment = EngineEnvironment::system());
    virtual ~Engine() = default;

    // An IP packet to one datagram for the peer, or queued (bounded) while no session exists,
    // with a handshake started.
    virtual EngineOutput encapsulate(std::span<const std::uint8_t> packet, std::span<std::uint8_t> out) = 0;

    // A datagram from the peer. `source` is the sender's address when known (for cookies under
    // load). An empty datagram hands out the next queued datagram, if any.
    virtual EngineOutput decapsulate(std::optional<std::span<const std::uint8_t>> source,
                                     std::span<const std::uint8_t> datagram, std::span<std::uint8_t> out) = 0;

    // The timers; at most one datagram per call.
    virtual EngineOutput update_timers(std::span<std::uint8_t> out) = 0;

    virtual EngineStats stats() const = 0;
};

}  // namespace ostrel::wg
