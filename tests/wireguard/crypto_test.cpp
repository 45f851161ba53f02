// The primitives against known answers computed independently (Python's hashlib and hmac).
#include "wireguard/crypto.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "wireguard/handshake.h"
#include "wireguard/protocol.h"

namespace ostrel::wg {
namespace {

// Writes the high half of each byte first, so 0x2b becomes "2b" and the text reads in byte order.
std::string hex(std::span<const std::uint8_t> bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// A view without a copy: the characters must outlive the result, as string literals do.
Bytes text(std::string_view s) { return Bytes(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); }

// The bytes 0, 1, 2 and so on: a fixed key that is easy to rebuild elsewhere when computing
// expected values.
Key counting_key() {
    Key k;
    for (std::size_t i = 0; i < k.size(); ++i) k[i] = static_cast<std::uint8_t>(i);
    return k;
}

TEST(Crypto, HashMacAndHmacMatchKnownAnswers) {
    const Key chaining = hash({text(CONSTRUCTION)});
    EXPECT_EQ(hex(chaining), "60e26daef327efc02ec335e2a025d2d016eb4206f87277f52d38d1988b78cd36");
    EXPECT_EQ(hex(hash({chaining, text(IDENTIFIER)})),
              "2211b361081ac566691243db458ad5322d9c6c662293e8b70ee19c65ba079ef3");
    EXPECT_EQ(hex(hash({text(CONSTRUCTION).first(10), text(CONSTRUCTION).subspan(10)})), hex(chaining))
        << "parts are hashed as one input";
    EXPECT_EQ(hex(mac(counting_key(), text("message"))), "2b75eb9c63ca8524ff53d01905b406eb");
    EXPECT_EQ(hex(hmac(counting_key(), {text("what do ya want for nothing?")})),
              "14229dde9cdbd4dd31b1a703ac36832ecc9177e0ba0d4632568515aaec7e401f");
}

TEST(Crypto, KdfMatchesKnownAnswersForOneTwoAndThreeOutputs) {
    // One list serves all three rounds, so asking for more outputs must not change the earlier
    // ones.
    const char* expected[] = {"c83786fb009eea7583a2d5867301a4c500ccd4e620c90d4281cdb1d4ad9336b2",
                              "403e9abdebbbe14a8be13cf80511b85949c08e310a8e3774bbcddf27bc85aaf5",
                              "8c33ef8403b240ab81c2623a300f289edea8660f6d4d8cbbb88171ac9d2aa7ff"};
    for (std::size_t n = 1; n <= 3; ++n) {
        Key out[3];
        Key* outputs[] = {&out[0], &out[1], &out[2]};
        // The span is cut to n pointers, and its length tells kdf how many keys to derive.
        kdf(counting_key(), text("ostrel hkdf input"), std::span(outputs, n));
        for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(hex(out[i]), expected[i]) << n << " outputs, #" << i;
    }
    Key first;
    Key* one[] = {&first};
    kdf(counting_key(), {}, one);
    EXPECT_EQ(hex(first), "7a38c34bf2b8738d7374ca77c44ecb309a11d2b2528304fa86052c365e722624") << "empty input";
}

TEST(Crypto, DhAgreesAndRefusesLowOrderPoints) {
    Key a = counting_key(), b = counting_key();
    // X25519 clears the low three bits of a private key's first byte, so 99 acts as 96 and still
    // differs from a's 0. A value below 8 would make both keys equivalent.
    b[0] = 99;
    Key ab, ba;
    ASSERT_TRUE(dh(a, public_key_of(b), ab));
    ASSERT_TRUE(dh(b, public_key_of(a), ba));
    EXPECT_EQ(ab, ba);
    Key one{};
    one[0] = 1;
    // The points 0 and 1 have low order: multiplied by any clamped private key they give an
    // all-zero secret that does not depend on that key, so dh must report failure.
    for (const Key& low : {Key{}, one}) {
        Key out;
        // Filled with ones beforehand, so the zeros expected below can only have been written by
        // dh.
        out.fill(0xff);
        EXPECT_FALSE(dh(a, low, out));
        EXPECT_EQ(out, Key{}) << "nothing of the result is left";
    }
}

TEST(Crypto, AeadRoundTripsInPlaceAndRefusesChanges) {
    const Key key = counting_key();
    // The message takes the first 64 bytes and the rest is room for the tag.
    std::array<std::uint8_t, 64 + TAG_SIZE> buffer{};
    for (std::size_t i = 0; i < 64; ++i) buffer[i] = static_cast<std::uint8_t>(i);
    // Copied before encryption, which overwrites the message in the same buffer.
    const std::array<std::uint8_t, 64> plain = [&] {
        std::array<std::uint8_t, 64> p;
        std::copy(buffer.begin(), buffer.begin() + 64, p.begin());
        return p;
    }();
    aead_encrypt(key, 7, std::span(buffer).first(64), text("ad"), buffer);
    std::array<std::uint8_t, 64> opened{};
    EXPECT_TRUE(aead_decrypt(key, 7, buffer, text("ad"), opened));
    EXPECT_EQ(opened, plain);
    EXPECT_FALSE(aead_decrypt(key, 8, buffer, text("ad"), opened)) << "other counter";
    EXPECT_FALSE(aead_decrypt(key, 7, buffer, text("ae"), opened)) << "other associated data";
    // Such an input cannot even hold a tag, so subtracting TAG_SIZE from its length would go below
    // zero; it has to be refused first.
    EXPECT_FALSE(aead_decrypt(key, 7, std::span(buffer).first(TAG_SIZE - 1), {}, opened)) << "shorter than a tag";

    // This variant takes a whole nonce from the caller where the calls above take a counter.
    const std::array<std::uint8_t, XNONCE_SIZE> nonce{};
    std::array<std::uint8_t, MAC_SIZE + TAG_SIZE> sealed{};
    const Mac cookie = mac(key, text("cookie"));
    xaead_encrypt(key, nonce, cookie, text("mac1"), sealed);
    Mac back{};
    EXPECT_TRUE(xaead_decrypt(key, nonce, sealed, text("mac1"), back));
    EXPECT_EQ(back, cookie);
    // One flipped bit in the encrypted cookie is enough for the tag check to fail.
    sealed[3] ^= 1;
    EXPECT_FALSE(xaead_decrypt(key, nonce, sealed, text("mac1"), back));
}

TEST(Crypto, Tai64nCountsFromTheLabelBaseAndOrdersByTime) {
    // Eight bytes of seconds, then four of nanoseconds, both big-endian. The seconds start at 2^62
    // + 10, so time 0 ends in 0a and one second later in 0b.
    EXPECT_EQ(hex(tai64n(std::chrono::seconds(0))), "400000000000000a00000000");
    EXPECT_EQ(hex(tai64n(std::chrono::seconds(1) + std::chrono::nanoseconds(5))), "400000000000000b00000005");
    // The texts have equal length and their most significant digits first, and '9' sorts before
    // 'a', so comparing them as strings orders them by time.
    EXPECT_LT(hex(tai64n(std::chrono::seconds(1'700'000'000) + std::chrono::nanoseconds(999'999'999))),
              hex(tai64n(std::chrono::seconds(1'700'000'001))));
}

}  // namespace
}  // namespace ostrel::wg
