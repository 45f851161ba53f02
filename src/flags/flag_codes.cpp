/*
 * Maps a two-letter code to its position in the sorted list by binary search, then uses that same
 * position to slice the bitmap out of the atlas. The list and the atlas must therefore keep the
 * same order.
 */
#include "flags/flag_codes.h"

#include "common/fatal.h"
#include "common/utf8.h"

namespace ostrel {
namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::optional<std::size_t> flag_index(std::string_view text) {
    const std::string_view trimmed = trim_white_space(text);
    // Counts bytes, so a single two-byte character also passes, but it matches no ASCII code.
    if (trimmed.size() != 2) return std::nullopt;
    const char code[2] = {ascii_lower(trimmed[0]), ascii_lower(trimmed[1])};
    const std::string_view wanted(code, 2);
    const std::string_view codes = flag_code_list();
    std::size_t low = 0;
    std::size_t high = FLAG_COUNT;
    // The candidates left are those in [low, high); an empty range means the code is absent.
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        const std::string_view candidate = codes.substr(middle * 2, 2);
        if (candidate == wanted) return middle;
        if (candidate > wanted) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return std::nullopt;
}

std::span<const std::uint8_t, FLAG_BITMAP_BYTES> flag_bitmap(std::size_t index) {
    // An index from outside the list is a caller's fault, never data: stop rather than read past the atlas.
    if (index >= FLAG_COUNT) fatal_error("flag index outside the atlas");
    // Index 2 starts at byte 6144, which is 2 * 32 * 24 * 4.
    return flag_atlas().subspan(index * FLAG_BITMAP_BYTES).first<FLAG_BITMAP_BYTES>();
}

}  // namespace ostrel
