#pragma once

#include <string>
#include <string_view>

namespace ostrel {

// Whether the bytes are well-formed UTF-8 (no overlongs, no surrogates, at most U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// The bytes as UTF-8, every byte that starts no well-formed sequence replaced by U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

// The text without Unicode white space (White_Space property) at either end.
std::string_view trim_white_space(std::string_view text);

}  // namespace ostrel
