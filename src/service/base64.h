#pragma once
// Standard Base64 (RFC 4648 alphabet, with padding) of keys and protected values.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

std::string base64_encode(std::span<const std::uint8_t> bytes);
// None when the text is not standard Base64 with padding.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace ostrel
