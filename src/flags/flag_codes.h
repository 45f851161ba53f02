#pragma once
// The built-in flags: a sorted list of two-letter codes and one 32 x 24 bitmap per code.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace ostrel {

inline constexpr std::size_t FLAG_COUNT = 257;
inline constexpr int FLAG_WIDTH = 32;
inline constexpr int FLAG_HEIGHT = 24;
inline constexpr std::size_t FLAG_BITMAP_BYTES = std::size_t{FLAG_WIDTH} * FLAG_HEIGHT * 4;

// The codes, two lower-case ASCII letters each, concatenated in ascending byte order
// (data/flag_codes.txt); a code's position is its flag index.
std::string_view flag_code_list();

// FLAG_COUNT bitmaps of FLAG_BITMAP_BYTES, in the order of the code list: rows top to bottom,
// pixels left to right, red, green, blue, straight alpha (data/flag_atlas.rgba).
std::span<const std::uint8_t> flag_atlas();

// The index of a flag code: trimmed, ASCII letters lower-cased, looked up in the code list.
std::optional<std::size_t> flag_index(std::string_view text);

// The bitmap of a flag index below FLAG_COUNT.
std::span<const std::uint8_t, FLAG_BITMAP_BYTES> flag_bitmap(std::size_t index);

}  // namespace ostrel
