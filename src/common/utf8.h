#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ostrel {

// The well-formed UTF-8 sequence that starts at byte `i` (no overlongs, no surrogates, at most
// U+10FFFF): its code point and its length in bytes, which is 0 when none starts there.
// `i` lies inside `bytes`.
struct Utf8Sequence {
    std::uint32_t code_point = 0;
    std::size_t length = 0;
};
Utf8Sequence utf8_sequence_at(std::string_view bytes, std::size_t i);

// Whether the bytes are well-formed UTF-8 (no overlongs, no surrogates, at most U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// The bytes as UTF-8, every byte that starts no well-formed sequence replaced by U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

// At most this many code points of an outside text are shown.
inline constexpr std::size_t DISPLAY_TEXT_LIMIT = 300;

// An outside text (a service's error message, a program's output) made safe to show: invalid
// bytes become U+FFFD, control characters and line or paragraph separators a space, and the
// bidirectional formatting characters (which can reorder what the reader sees) U+FFFD; a text
// longer than DISPLAY_TEXT_LIMIT code points is cut to one less, followed by "…".
std::string display_text(std::string_view text);

// The text without Unicode white space (White_Space property) at either end.
std::string_view trim_white_space(std::string_view text);

}  // namespace ostrel
