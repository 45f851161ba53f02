/*
 * Decodes, checks, repairs and trims UTF-8, all through utf8_sequence_at, whose length of 0 marks
 * a byte that starts no valid sequence. Each loop advances by the decoded length, and the two that
 * rewrite text step over a bad byte singly, so malformed input can neither stall them nor swallow
 * valid text after it.
 */
#include "common/utf8.h"

#include <cstdint>
#include <string>

namespace ostrel {
namespace {

bool is_continuation(std::uint8_t byte) { return (byte & 0xC0u) == 0x80u; }

}  // namespace

Utf8Sequence utf8_sequence_at(std::string_view bytes, std::size_t i) {
    const std::size_t n = bytes.size();
    const auto b0 = static_cast<std::uint8_t>(bytes[i]);
    if (b0 < 0x80) return {b0, 1};
    std::size_t len = 0;
    std::uint32_t cp = 0;
    // C0 and C1 are left out because they could only start overlong forms of ASCII.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1Fu;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0Fu;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07u;
    } else {
        return {};
    }
    // A sequence cut off by the end of the text is rejected before its missing bytes are read; i <
    // n keeps the subtraction from wrapping.
    if (n - i < len) return {};
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<std::uint8_t>(bytes[i + k]);
        if (!is_continuation(b)) return {};
        // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (b & 0x3Fu);
    }
    // The lead byte alone cannot rule these out: E0 80 AF would decode to 0x2F, and F4 90 80 80 to
    // 0x110000.
    if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
        return {};
    }
    return {cp, len};
}

namespace {

bool is_white_space(std::uint32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
           cp == 0x205F || cp == 0x3000;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const Utf8Sequence d = utf8_sequence_at(bytes, i);
        if (d.length == 0) return false;
        i += d.length;
    }
    return true;
}

std::string to_valid_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const Utf8Sequence d = utf8_sequence_at(bytes, i);
        if (d.length == 0) {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so E2 82 followed by "A" gives two U+FFFD and keeps the
            // "A".
            ++i;
        } else {
            out.append(bytes.substr(i, d.length));
            i += d.length;
        }
    }
    return out;
}

std::string_view trim_white_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const Utf8Sequence d = utf8_sequence_at(text, begin);
        if (d.length == 0 || !is_white_space(d.code_point)) break;
        begin += d.length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Step back to the start of the last sequence.
        std::size_t start = end - 1;
        while (start > begin && is_continuation(static_cast<std::uint8_t>(text[start]))) --start;
        const Utf8Sequence d = utf8_sequence_at(text, start);
        // The length must span exactly to the end: for a space followed by a stray 0x80 it is 1,
        // not 2, so trimming stops and the bad byte stays.
        if (d.length != end - start || !is_white_space(d.code_point)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

namespace {

bool is_control(std::uint32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029; }

// Marks, embeddings, overrides and isolates of the bidirectional algorithm.
bool is_bidi_format(std::uint32_t cp) {
    return cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2066 && cp <= 0x2069);
}

}  // namespace

std::string display_text(std::string_view text) {
    constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";
    std::string out;
    std::size_t shown = 0;
    for (std::size_t i = 0; i < text.size();) {
        // Tested only while input remains, so a text of exactly 300 code points is returned uncut.
        // At this point out is valid UTF-8 and not empty, so the step back finds a lead byte.
        if (shown == DISPLAY_TEXT_LIMIT) {
            // One code point too many: the last one kept makes room for the ellipsis.
            std::size_t last = out.size() - 1;
            while (is_continuation(static_cast<std::uint8_t>(out[last]))) --last;
            out.resize(last);
            out += "\xE2\x80\xA6";
            return out;
        }
        const Utf8Sequence d = utf8_sequence_at(text, i);
        if (d.length == 0) {
            out += REPLACEMENT;
            ++i;
        } else {
            if (is_control(d.code_point)) {
                out += ' ';
            } else if (is_bidi_format(d.code_point)) {
                out += REPLACEMENT;
            } else {
                out.append(text.substr(i, d.length));
            }
            i += d.length;
        }
        // Counts code points written, not bytes; a replaced byte counts as one.
        ++shown;
    }
    return out;
}

}  // namespace ostrel
