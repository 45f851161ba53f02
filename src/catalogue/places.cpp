#include "catalogue/places.h"

#include "common/utf8.h"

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

}  // namespace

std::string normalize_place_name(std::string_view text) {
    const std::string_view trimmed = trim_white_space(text);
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
