/*
 * Builds the protocol's hashing, key derivation, key agreement and sealing on BLAKE2s and
 * libsodium. kdf chains hmac, while the two AEAD pairs share one layout, ciphertext then tag, and
 * differ in the nonce: one expands a counter, the other takes 24 bytes from the caller. dh and the
 * decrypt functions report failure through their result, which must be checked before the output
 * is used. Output sizes are not checked here, so callers must provide enough room.
 */
#include "wireguard/crypto.h"

#include <blake2.h>
#include <sodium.h>

#include <cstring>

namespace ostrel::wg {
namespace {

// The BLAKE2s input block, to which hmac pads its key.
constexpr std::size_t kBlockSize = 64;

void update(blake2s_state& state, std::initializer_list<Bytes> parts) {
    for (Bytes part : parts) blake2s_update(&state, part.data(), part.size());
}

// Bytes 0 to 3 stay zero and the counter follows, low byte first: 0x0102 gives byte 4 = 0x02 and
// byte 5 = 0x01. A counter must not repeat under one key when sealing.
std::array<std::uint8_t, 12> nonce_of(std::uint64_t counter) {
    std::array<std::uint8_t, 12> nonce{};
    for (int i = 0; i < 8; ++i) nonce[4 + i] = static_cast<std::uint8_t>(counter >> (8 * i));
    return nonce;
}

}  // namespace

// Parts are joined without separators, so {"ab", "c"} and {"a", "bc"} hash alike; callers must
// keep the split unambiguous.
Key hash(std::initializer_list<Bytes> parts) {
    blake2s_state state;
    blake2s_init(&state, kKeySize);
    update(state, parts);
    Key out;
    blake2s_final(&state, out.data(), out.size());
    return out;
}

Mac mac(Bytes key, Bytes input) {
    blake2s_state state;
    // The output length enters the BLAKE2s parameters, so this is not a 32-byte MAC cut short. The
    // key may have 1 to 32 bytes.
    blake2s_init_key(&state, kMacSize, key.data(), key.size());
    blake2s_update(&state, input.data(), input.size());
    Mac out;
    blake2s_final(&state, out.data(), out.size());
    wipe_bytes(&state, sizeof(state));
    return out;
}

Key hmac(const Key& key, std::initializer_list<Bytes> parts) {
    std::array<std::uint8_t, kBlockSize> pad{};
    // The key fills bytes 0 to 31 and the rest count as zero: a key byte 0x01 gives 0x37 here and
    // 0x5d in the outer pad, while bytes 32 to 63 are the plain constant.
    for (std::size_t i = 0; i < kBlockSize; ++i) pad[i] = static_cast<std::uint8_t>((i < key.size() ? key[i] : 0) ^ 0x36);
    blake2s_state state;
    blake2s_init(&state, kKeySize);
    blake2s_update(&state, pad.data(), pad.size());
    update(state, parts);
    Key inner;
    blake2s_final(&state, inner.data(), inner.size());

    for (std::size_t i = 0; i < kBlockSize; ++i) pad[i] = static_cast<std::uint8_t>((i < key.size() ? key[i] : 0) ^ 0x5c);
    blake2s_init(&state, kKeySize);
    blake2s_update(&state, pad.data(), pad.size());
    blake2s_update(&state, inner.data(), inner.size());
    Key out;
    blake2s_final(&state, out.data(), out.size());
    wipe_bytes(pad);
    wipe_bytes(inner);
    wipe_bytes(&state, sizeof(state));
    return out;
}

void kdf(const Key& key, Bytes input, std::span<Key* const> outputs) {
    // key and input are read only here, before any output is written, so an output may be the same
    // object as key.
    Key secret = hmac(key, {input});
    Key previous{};
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const std::uint8_t counter = static_cast<std::uint8_t>(i + 1);
        // Output 1 is hmac(secret, 0x01), output 2 is hmac(secret, output 1 || 0x02), and so on.
        previous = i == 0 ? hmac(secret, {Bytes(&counter, 1)}) : hmac(secret, {previous, Bytes(&counter, 1)});
        *outputs[i] = previous;
    }
    wipe_bytes(secret);
    wipe_bytes(previous);
}

Key public_key_of(const Key& private_key) {
    Key out;
    crypto_scalarmult_curve25519_base(out.data(), private_key.data());
    return out;
}

bool dh(const Key& private_key, const Key& public_key, Key& out) {
    // libsodium refuses an all-zero result itself; the explicit check keeps the rule visible.
    if (crypto_scalarmult_curve25519(out.data(), private_key.data(), public_key.data()) != 0 ||
        sodium_is_zero(out.data(), out.size())) {
        wipe_bytes(out);
        return false;
    }
    return true;
}

void aead_encrypt(const Key& key, std::uint64_t counter, Bytes plaintext, Bytes ad, std::span<std::uint8_t> out) {
    const auto nonce = nonce_of(counter);
    crypto_aead_chacha20poly1305_ietf_encrypt_detached(out.data(), out.data() + plaintext.size(), nullptr,
                                                       plaintext.data(), plaintext.size(), ad.data(), ad.size(),
                                                       nullptr, nonce.data(), key.data());
}

bool aead_decrypt(const Key& key, std::uint64_t counter, Bytes ciphertext, Bytes ad, std::span<std::uint8_t> out) {
    // Keeps the subtraction below from wrapping. Exactly 16 bytes is valid input: a tag over an
    // empty plaintext.
    if (ciphertext.size() < kTagSize) return false;
    const std::size_t length = ciphertext.size() - kTagSize;
    const auto nonce = nonce_of(counter);
    return crypto_aead_chacha20poly1305_ietf_decrypt_detached(out.data(), nullptr, ciphertext.data(), length,
                                                              ciphertext.data() + length, ad.data(), ad.size(),
                                                              nonce.data(), key.data()) == 0;
}

void xaead_encrypt(const Key& key, Bytes nonce, Bytes plaintext, Bytes ad, std::span<std::uint8_t> out) {
    crypto_aead_xchacha20poly1305_ietf_encrypt_detached(out.data(), out.data() + plaintext.size(), nullptr,
                                                        plaintext.data(), plaintext.size(), ad.data(), ad.size(),
                                                        nullptr, nonce.data(), key.data());
}

bool xaead_decrypt(const Key& key, Bytes nonce, Bytes ciphertext, Bytes ad, std::span<std::uint8_t> out) {
    // The nonce arrives as a span of any length, and libsodium would read 24 bytes regardless.
    if (ciphertext.size() < kTagSize || nonce.size() != kXNonceSize) return false;
    const std::size_t length = ciphertext.size() - kTagSize;
    return crypto_aead_xchacha20poly1305_ietf_decrypt_detached(out.data(), nullptr, ciphertext.data(), length,
                                                               ciphertext.data() + length, ad.data(), ad.size(),
                                                               nonce.data(), key.data()) == 0;
}

bool equal_ct(Bytes a, Bytes b) {
    // sodium_memcmp takes one length for both buffers, so the sizes are compared first; its time
    // does not show where the contents differ.
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace ostrel::wg
