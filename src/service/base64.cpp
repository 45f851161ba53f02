/*
 * Encodes and decodes standard Base64 with libsodium, sizing the buffer before each call and
 * trimming it afterwards.
 */
#include "service/base64.h"

#include <sodium.h>

namespace ostrel {

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    // The macro's length includes a terminating NUL: 32 bytes become 44 characters, so 45 are
    // reserved.
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.pop_back();  // the terminating NUL
    return out;
}

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
    // Four characters hold three bytes, and the extra 3 covers what the integer division drops: 44
    // characters reserve 36 bytes.
    std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
    std::size_t length = 0;
    const char* end = nullptr;
    // Given an end pointer, the decoder may succeed yet stop early at a foreign character, so the
    // end must also be the end of the text.
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    out.resize(length);
    return out;
}

}  // namespace ostrel
