/*
 * Computes and checks the two MACs that end a WireGuard handshake message. Both classes derive
 * their keys from the receiver's public key, so a stamper made for a peer matches that peer's
 * checker. write_reply seals a cookie bound to the sender's address, read_reply opens it, and
 * later stamp calls key MAC2 with it. A reply is tied to the MAC1 of the last stamped message, so
 * stamping another message first makes it fail.
 */
#include "wireguard/cookie.h"

#include <cstring>

#include "wireguard/handshake.h"
#include "wireguard/protocol.h"

namespace ostrel::wg {
namespace {

Bytes text(std::string_view s) { return Bytes(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); }

Key labelled_key(std::string_view label, const Key& public_key) { return hash({text(label), public_key}); }

}  // namespace

CookieStamper::CookieStamper(const Key& peer_public)
    : mac1_key_(labelled_key(kLabelMac1, peer_public)), cookie_key_(labelled_key(kLabelCookie, peer_public)) {}

CookieStamper::~CookieStamper() { wipe_bytes(cookie_); }

void CookieStamper::stamp(std::span<std::uint8_t> msg, std::size_t mac1_offset, std::chrono::nanoseconds now) {
    // MAC1 covers all bytes before it and is written first, because MAC2 also covers MAC1.
    last_mac1_ = mac(mac1_key_, msg.first(mac1_offset));
    std::memcpy(&msg[mac1_offset], last_mac1_.data(), kMacSize);
    sent_mac1_ = true;
    const std::size_t mac2_offset = mac1_offset + kMacSize;
    if (cookie_received_ && now - *cookie_received_ < kCookieLifetime) {
        const Mac mac2 = mac(cookie_, msg.first(mac2_offset));
        std::memcpy(&msg[mac2_offset], mac2.data(), kMacSize);
    } else {
        std::memset(&msg[mac2_offset], 0, kMacSize);
    }
}

bool CookieStamper::read_reply(std::span<const std::uint8_t> nonce, std::span<const std::uint8_t> sealed_cookie,
                               std::chrono::nanoseconds now) {
    // Before the first stamp there is no MAC1 that a reply could answer.
    if (!sent_mac1_) return false;
    // Decrypting into a local keeps the present cookie when the reply fails to authenticate.
    Mac cookie;
    if (!xaead_decrypt(cookie_key_, nonce, sealed_cookie, last_mac1_, cookie)) return false;
    cookie_ = cookie;
    wipe_bytes(cookie);
    cookie_received_ = now;
    return true;
}

CookieChecker::CookieChecker(const Key& own_public, RandomBytes random)
    : mac1_key_(labelled_key(kLabelMac1, own_public)),
      cookie_key_(labelled_key(kLabelCookie, own_public)),
      random_(std::move(random)) {}

CookieChecker::~CookieChecker() { wipe_bytes(secret_); }

bool CookieChecker::mac1_valid(std::span<const std::uint8_t> msg, std::size_t mac1_offset) const {
    const Mac expected = mac(mac1_key_, msg.first(mac1_offset));
    return equal_ct(expected, msg.subspan(mac1_offset, kMacSize));
}

// The cookie is recomputed from the source address, so nothing is stored per sender; this may
// renew the secret, hence not const.
bool CookieChecker::mac2_valid(std::span<const std::uint8_t> msg, std::size_t mac1_offset,
                               std::span<const std::uint8_t> source, std::chrono::nanoseconds now) {
    const std::size_t mac2_offset = mac1_offset + kMacSize;
    Mac cookie = cookie_for(source, now);
    const Mac expected = mac(cookie, msg.first(mac2_offset));
    wipe_bytes(cookie);
    return equal_ct(expected, msg.subspan(mac2_offset, kMacSize));
}

void CookieChecker::write_reply(std::span<const std::uint8_t> msg, std::size_t mac1_offset,
                                std::span<const std::uint8_t> source, std::chrono::nanoseconds now,
                                std::span<std::uint8_t> out) {
    out[0] = kCookieReply;
    out[1] = out[2] = out[3] = 0;
    // The sender index of the message becomes the receiver index of the reply.
    std::memcpy(&out[cookie_reply::kReceiver], &msg[4], 4);
    const auto nonce = out.subspan(cookie_reply::kNonce, kXNonceSize);
    random_(nonce);
    Mac cookie = cookie_for(source, now);
    xaead_encrypt(cookie_key_, nonce, cookie, msg.subspan(mac1_offset, kMacSize),
                  out.subspan(cookie_reply::kCookie, kMacSize + kTagSize));
    wipe_bytes(cookie);
}

Mac CookieChecker::cookie_for(std::span<const std::uint8_t> source, std::chrono::nanoseconds now) {
    // Renewing the secret invalidates at once the cookies made from the old one.
    if (!secret_made_ || now - *secret_made_ >= kCookieSecretLifetime) {
        random_(secret_);
        secret_made_ = now;
    }
    return mac(secret_, source);
}

}  // namespace ostrel::wg
