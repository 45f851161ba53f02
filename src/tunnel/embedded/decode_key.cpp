/*
 * Turns the text of a key into its 32 raw bytes, or into an error that names the key's role.
 * decode_key trims the text and passes it to decode_base64, which checks alphabet, length and
 * padding before it decodes, and the leftover bits afterwards.
 */
#include <cstdio>

#include "common/secret.h"
#include "common/utf8.h"
#include "tunnel/embedded/embedded.h"

// Standard Base64 with canonical "=" padding and no stray bits, for WireGuard keys.
namespace ostrel {
namespace {

// Also -1 for '=', which is how the count of symbols stops at the padding.
int symbol_value(std::uint8_t c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

std::string invalid_symbol(std::uint8_t c, std::size_t offset) {
    return "Invalid symbol " + std::to_string(c) + ", offset " + std::to_string(offset) + ".";
}

std::string invalid_last_symbol(std::uint8_t c, std::size_t offset, int value) {
    std::string bits = "0b";
    for (int bit = 7; bit >= 0; --bit) bits += ((value >> bit) & 1) ? '1' : '0';
    char hex[8];
    std::snprintf(hex, sizeof(hex), "0x%02x", c);
    return "Invalid last symbol " + std::string(hex) + " ('" + std::string(1, static_cast<char>(c)) +
           "') at offset " + std::to_string(offset) + ", decoded as " + bits + ".";
}

Result<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
    // Symbols, then padding only at the end of the last quad.
    std::size_t symbols = 0;
    while (symbols < text.size() && symbol_value(static_cast<std::uint8_t>(text[symbols])) >= 0) ++symbols;
    for (std::size_t i = symbols; i < text.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        // The symbols past the last full quad set the room for '=': 43 symbols leave 3 over, so
        // one '=' at offset 43 passes and a second at 44 is refused.
        const bool padding_allowed = c == '=' && symbols % 4 >= 2 && i - symbols < 4 - symbols % 4;
        if (!padding_allowed) return fail(invalid_symbol(c, i));
    }
    const std::size_t padding = text.size() - symbols;
    if (symbols % 4 == 1) return fail("Invalid input length: " + std::to_string(symbols));
    // The loop above refuses only excess padding; too little, as in "QQ=", ends here.
    if (padding != (4 - symbols % 4) % 4) return fail("Invalid padding");

    std::vector<std::uint8_t> bytes;
    std::uint32_t accumulator = 0;
    int bits = 0;
    for (std::size_t i = 0; i < symbols; ++i) {
        accumulator = (accumulator << 6) | static_cast<std::uint32_t>(symbol_value(static_cast<std::uint8_t>(text[i])));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<std::uint8_t>(accumulator >> bits));
            accumulator &= (1u << bits) - 1;
        }
    }
    // Two symbols past a quad leave 4 bits over and three leave 2; they must be zero, so that the
    // same bytes have one encoding: "QQ==" passes, "QR==" leaves 0001 and fails.
    if (accumulator != 0) {
        const auto last = static_cast<std::uint8_t>(text[symbols - 1]);
        return fail(invalid_last_symbol(last, symbols - 1, symbol_value(last)));
    }
    return bytes;
}

}  // namespace

Result<std::array<std::uint8_t, 32>> decode_key(const std::string& text, const std::string& role) {
    auto bytes = decode_base64(trim_white_space(text));
    if (!bytes) return fail("unreadable " + role + " key: " + bytes.error());
    const WipeOnExit bytes_wiped(*bytes);
    // Empty text decodes to no bytes without an error, so it is refused here.
    if (bytes->size() != 32) return fail(role + " key: expected 32 bytes");
    std::array<std::uint8_t, 32> key{};
    std::copy(bytes->begin(), bytes->end(), key.begin());
    return key;
}

}  // namespace ostrel
