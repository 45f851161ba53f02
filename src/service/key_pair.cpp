#include <sodium.h>

#include <array>

#include "platform/random_bytes.h"
#include "service/base64.h"
#include "service/session.h"

namespace ostrel {

Result<KeyPair> new_key_pair() {
    constexpr const char* NO_RANDOMNESS = "no randomness available: unexpected situation";
    if (sodium_init() < 0) return fail(NO_RANDOMNESS);
    std::array<std::uint8_t, crypto_scalarmult_BYTES> secret{};
    std::array<std::uint8_t, crypto_scalarmult_BYTES> public_key{};
    if (!os_random_bytes(secret)) return fail(NO_RANDOMNESS);
    // The scalar is clamped inside the multiplication; the private key stays as drawn.
    crypto_scalarmult_base(public_key.data(), secret.data());
    KeyPair pair{base64_encode(secret), base64_encode(public_key)};
    sodium_memzero(secret.data(), secret.size());
    return pair;
}

}  // namespace ostrel
