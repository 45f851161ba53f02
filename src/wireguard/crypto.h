#pragma once
// The primitives of the protocol: BLAKE2s (plain, keyed, HMAC, HKDF), X25519 and the two AEADs.
// Every function works on caller-owned buffers; nothing here allocates.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "common/secret.h"
#include "wireguard/engine.h"

namespace ostrel::wg {

inline constexpr std::size_t kKeySize = 32;
inline constexpr std::size_t kMacSize = 16;
inline constexpr std::size_t kTagSize = 16;
inline constexpr std::size_t kXNonceSize = 24;

using Bytes = std::span<const std::uint8_t>;
using Mac = std::array<std::uint8_t, kMacSize>;

// HASH(a || b || ...), 32 bytes.
Key hash(std::initializer_list<Bytes> parts);
// MAC(key, input): keyed BLAKE2s with a 16-byte output.
Mac mac(Bytes key, Bytes input);
// HMAC-BLAKE2s (64-byte blocks, 32-byte output).
Key hmac(const Key& key, std::initializer_list<Bytes> parts);
// KDF_n(key, input): the n outputs of HKDF with HMAC-BLAKE2s, n = 1, 2 or 3.
void kdf(const Key& key, Bytes input, std::span<Key* const> outputs);

// X25519 base-point multiplication.
Key public_key_of(const Key& private_key);
// X25519; false (and `out` wiped) for an all-zero result, which a low-order point gives.
[[nodiscard]] bool dh(const Key& private_key, const Key& public_key, Key& out);

// ChaCha20-Poly1305 (IETF) with the nonce 0^32 || counter (64-bit little-endian).
// `out` holds the ciphertext then the tag (plaintext size + 16); it may be `plaintext` itself.
void aead_encrypt(const Key& key, std::uint64_t counter, Bytes plaintext, Bytes ad, std::span<std::uint8_t> out);
// `ciphertext` includes the tag; `out` gets ciphertext size - 16 bytes. False on a bad tag.
[[nodiscard]] bool aead_decrypt(const Key& key, std::uint64_t counter, Bytes ciphertext, Bytes ad,
                                std::span<std::uint8_t> out);
// XChaCha20-Poly1305 with a 24-byte nonce, the same layouts.
void xaead_encrypt(const Key& key, Bytes nonce, Bytes plaintext, Bytes ad, std::span<std::uint8_t> out);
[[nodiscard]] bool xaead_decrypt(const Key& key, Bytes nonce, Bytes ciphertext, Bytes ad, std::span<std::uint8_t> out);

// Constant-time equality of two equally long buffers.
bool equal_ct(Bytes a, Bytes b);

}  // namespace ostrel::wg
