#pragma once
// Our WireGuard protocol engine (Noise_IKpsk2, cookies, transport data, timers), with one
// peer. Not thread-safe: the caller holds one lock around every call. Only the cipher work of
// transport messages can be taken out of a call (CryptoJob) and run on any thread.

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

// The outcomes that carry nothing to write: the call is done, or it failed with `e`.
inline EngineOutput done() { return {}; }
inline EngineOutput error(EngineError e) {
    EngineOutput o;
    o.kind = EngineOutput::Kind::Error;
    o.error = e;
    return o;
}

struct EngineStats {
    // Time since the last completed handshake; none when there has been none.
    std::optional<std::chrono::nanoseconds> since_last_handshake;
    std::uint64_t tx_bytes = 0;
    std::uint64_t rx_bytes = 0;
};

// The sealing or opening of one transport message, taken out of an engine call so that it can
// run on another thread without the engine's lock. The engine decides everything under the lock
// (session, key, counter, in the order of the calls); run_crypto_job needs nothing of the engine.
// The key is a copy, wiped when the job has run or is destroyed.
struct CryptoJob {
    enum class Kind : std::uint8_t { None, Seal, Open };
    Kind kind = Kind::None;
    Key key{};
    std::uint64_t counter = 0;
    // Seal: the padded plaintext at out[16, 16 + length). Open: the sealed part of the datagram
    // (from byte 16, tag included).
    std::size_t length = 0;
    // Open: which session received the message, for finish_open.
    std::uint64_t session = 0;
    // Open: whether the tag was valid (set by run_crypto_job).
    bool authentic = false;

    CryptoJob() = default;
    CryptoJob(const CryptoJob&) = delete;
    CryptoJob& operator=(const CryptoJob&) = delete;
    ~CryptoJob();
};

// Seal: in place in `out`, which then holds the whole datagram. Open: `datagram` into `out`
// (the inner packet at its start). Nothing for None. Safe on any thread; touches its arguments only.
void run_crypto_job(CryptoJob& job, std::span<const std::uint8_t> datagram, std::span<std::uint8_t> out);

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

    // As encapsulate, except that a transport message is laid out and counted but not sealed:
    // `job` then holds the sealing (Seal), which must run on `out` before the datagram is sent.
    // Every other outcome is the same as encapsulate's, with no job.
    virtual EngineOutput encapsulate_deferred(std::span<const std::uint8_t> packet, std::span<std::uint8_t> out,
                                              CryptoJob& job) {
        job.kind = CryptoJob::Kind::None;
        return encapsulate(packet, out);
    }

    // As decapsulate, except that a transport message is only checked: the result is Done and
    // `job` holds its opening (Open). Run it (from `datagram` into `out`), then hand it to
    // finish_open, in the order the datagrams came. Every other outcome is decapsulate's, no job.
    virtual EngineOutput decapsulate_deferred(std::optional<std::span<const std::uint8_t>> source,
                                              std::span<const std::uint8_t> datagram, std::span<std::uint8_t> out,
                                              CryptoJob& job) {
        job.kind = CryptoJob::Kind::None;
        return decapsulate(source, datagram, out);
    }

    // An opened job of decapsulate_deferred, its inner packet in `out`: the replay window, the
    // counters and the session state take it in; the outcome is what decapsulate gives.
    virtual EngineOutput finish_open(CryptoJob& job, std::span<std::uint8_t> out) {
        (void)job;
        (void)out;
        return error(EngineError::UnexpectedPacket);
    }

    // The timers; at most one datagram per call.
    virtual EngineOutput update_timers(std::span<std::uint8_t> out) = 0;

    virtual EngineStats stats() const = 0;
};

}  // namespace ostrel::wg
