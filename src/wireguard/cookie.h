#pragma once
// MAC1 and MAC2 of handshake messages and the cookie replies that ask for MAC2 under load.

#include <chrono>
#include <functional>
#include <cstdint>
#include <optional>
#include <span>

#include "wireguard/crypto.h"

namespace ostrel::wg {

// The sending side: adds MAC1 and, while it holds a fresh cookie, MAC2; reads cookie replies.
class CookieStamper {
public:
    explicit CookieStamper(const Key& peer_public);
    ~CookieStamper();

    // `msg` is a whole handshake message; MAC1 sits at `mac1_offset`, MAC2 right after it.
    void stamp(std::span<std::uint8_t> msg, std::size_t mac1_offset, std::chrono::nanoseconds now);
    // Reads a cookie reply to the last stamped message; false when it does not authenticate.
    bool read_reply(std::span<const std::uint8_t> nonce, std::span<const std::uint8_t> sealed_cookie,
                    std::chrono::nanoseconds now);

private:
    Key mac1_key_;
    Key cookie_key_;
    Mac last_mac1_{};
    bool sent_mac1_ = false;
    Mac cookie_{};
    std::optional<std::chrono::nanoseconds> cookie_received_;
};

// The receiving side: checks MAC1 and MAC2 and writes cookie replies.
class CookieChecker {
public:
    using RandomBytes = std::function<void(std::span<std::uint8_t>)>;
    CookieChecker(const Key& own_public, RandomBytes random);
    ~CookieChecker();

    bool mac1_valid(std::span<const std::uint8_t> msg, std::size_t mac1_offset) const;
    bool mac2_valid(std::span<const std::uint8_t> msg, std::size_t mac1_offset, std::span<const std::uint8_t> source,
                    std::chrono::nanoseconds now);
    // Writes a cookie reply to `msg` (whose sender index is at offset 4) into out[0, 64).
    void write_reply(std::span<const std::uint8_t> msg, std::size_t mac1_offset, std::span<const std::uint8_t> source,
                     std::chrono::nanoseconds now, std::span<std::uint8_t> out);

private:
    Mac cookie_for(std::span<const std::uint8_t> source, std::chrono::nanoseconds now);

    Key mac1_key_;
    Key cookie_key_;
    RandomBytes random_;
    Key secret_{};
    std::optional<std::chrono::nanoseconds> secret_made_;
};

}  // namespace ostrel::wg
