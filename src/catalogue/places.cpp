#include "catalogue/places.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace ostrel {
namespace {

// Replacements for U+00E0 to U+00FF; '-' keeps the code point (æ, ð, ÷, ø, þ).
constexpr std::string_view accent_fold_table = "aaaaaa-ceeeeiiii-nooooo--uuuuy-y";
static_assert(accent_fold_table.size() == 32);

bool is_white_space(UChar32 c) { return c >= 0 && u_isUWhiteSpace(c); }

}  // namespace

std::string_view trim_unicode_white_space(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t begin = 0;
    while (begin < length) {
        int32_t next = begin;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        if (!is_white_space(c)) break;
        begin = next;
    }
    int32_t end = length;
    while (end > begin) {
        int32_t previous = end;
        UChar32 c;
        U8_PREV(bytes, begin, previous, c);
        if (!is_white_space(c)) break;
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

std::string normalize_place_name(std::string_view text) {
    const std::string_view trimmed = trim_unicode_white_space(text);
    // Ill-formed UTF-8 becomes U+FFFD here, so the result is always well-formed.
    icu::UnicodeString folded = icu::UnicodeString::fromUTF8(
        icu::StringPiece(trimmed.data(), static_cast<int32_t>(trimmed.size())));
    // The root locale gives the default (language-independent) full lower-casing.
    folded.toLower(icu::Locale::getRoot());
    for (int32_t i = 0; i < folded.length(); ++i) {
        const char16_t unit = folded.charAt(i);
        if (unit < 0xE0 || unit > 0xFF) continue;
        const char replacement = accent_fold_table[unit - 0xE0];
        if (replacement != '-') folded.setCharAt(i, static_cast<char16_t>(replacement));
    }
    std::string out;
    folded.toUTF8String(out);
    return out;
}

}  // namespace ostrel
