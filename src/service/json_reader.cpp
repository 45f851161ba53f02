/*
 * Reads JSON text step by step: the caller asks for the next key, element or value, and pos_ moves
 * forward through text_. Most methods begin with peek_after_space, which skips blanks but leaves
 * the byte it reports unread. An object is read as next_key, read_string, expect_colon and a
 * value, repeated until next_key gives false, then end_object; an array uses next_element and
 * end_array in the same way. Failures carry a line and column computed from pos_, so how far a
 * method has advanced before it fails matters. Values of unknown shape go through
 * read_value_of_any_depth, which keeps its own stack of brackets.
 */
#include "service/json_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "common/utf8.h"

namespace ostrel {
namespace {

constexpr const char* EOF_VALUE = "EOF while parsing a value";
constexpr const char* EOF_LIST = "EOF while parsing a list";
constexpr const char* EOF_OBJECT = "EOF while parsing an object";
constexpr const char* EOF_STRING = "EOF while parsing a string";
constexpr const char* INVALID_NUMBER = "invalid number";
constexpr const char* INVALID_CODE_POINT = "invalid unicode code point";
constexpr const char* TRAILING_COMMA = "trailing comma";
constexpr const char* TRAILING_CHARACTERS = "trailing characters";

// Takes an int so that the -1 from peek_after_space at the end of the text counts as no digit.
bool is_digit(int c) { return c >= '0' && c <= '9'; }

int hex_value(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Expects a code point that is no surrogate and at most 0x10FFFF, which append_escape ensures. For
// example 0x20AC takes the three-byte branch and gives E2 82 AC.
void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Whether a decimal text whose conversion left the double range is too large (else too small).
bool decimal_overflows(std::string_view text) {
    long long exponent = 0;
    const std::size_t e = text.find_first_of("eE");
    const std::string_view mantissa = text.substr(0, e);
    if (e != std::string_view::npos) {
        std::size_t i = e + 1;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
        // The cap keeps an exponent of any length from overflowing the variable, while its sign
        // still decides the result for any mantissa of ordinary length.
        for (; i < text.size(); ++i) exponent = std::min<long long>(exponent * 10 + (text[i] - '0'), 1'000'000'000);
        if (negative) exponent = -exponent;
    }
    // Decimal magnitude of the first significant digit: positive for numbers of 1 and above.
    const std::size_t dot = mantissa.find('.');
    const std::size_t int_end = dot == std::string_view::npos ? mantissa.size() : dot;
    const std::size_t first = mantissa.find_first_of("123456789");
    long long magnitude = 0;
    if (first != std::string_view::npos) {
        magnitude = first < int_end ? static_cast<long long>(int_end - first)
                                    : -static_cast<long long>(first - int_end - 1);
    }
    // The sign is enough, because the caller already knows that the value left the double range.
    // 123.4e400 gives 3 + 400, too large; 0.005e-400 gives -2 - 400, too small. A mantissa of
    // zeros has magnitude 0.
    return magnitude + exponent > 0;
}

}  // namespace

std::string JsonError::text() const {
    return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

// Integers above 2^53 can lose their last digits here: 9007199254740993 becomes 9007199254740992.
double JsonNumber::as_double() const {
    switch (kind) {
        case Kind::Unsigned: return static_cast<double>(unsigned_value);
        case Kind::Negative: return static_cast<double>(negative_value);
        case Kind::Float: break;
    }
    return float_value;
}

std::string found_integer(std::uint64_t magnitude, bool negative) {
    return std::string("integer `") + (negative ? "-" : "") + std::to_string(magnitude) + "`";
}

std::string found_float(double value) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    std::string text(buf, r.ptr);
    // The shortest form of a whole number has no point, so 2 becomes "2.0" and cannot be mistaken
    // for an integer in the message. A text such as "1e+30" holds other characters and stays as it
    // is.
    if (text.find_first_not_of("-0123456789") == std::string::npos) text += ".0";
    return "floating point `" + text + "`";
}

std::string found_string(std::string_view text) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out = "string \"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case 0: out += "\\0"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    out += "\\u{";
                    if (c >= 0x10) out += HEX[c >> 4];
                    out += HEX[c & 0xF];
                    out += "}";
                } else {
                    out += ch;
                }
        }
    }
    return out + "\"";
}

std::string found_number(const JsonNumber& number) {
    switch (number.kind) {
        case JsonNumber::Kind::Unsigned: return found_integer(number.unsigned_value, false);
        case JsonNumber::Kind::Negative:
            // Unsigned subtraction also works for the lowest 64-bit value and gives
            // 9223372036854775808, where negating the signed value would overflow.
            return found_integer(0 - static_cast<std::uint64_t>(number.negative_value), true);
        case JsonNumber::Kind::Float: break;
    }
    return found_float(number.float_value);
}

// Bytes come back as 0 to 255, so that 0xFF cannot be taken for the -1 that marks the end.
// Afterwards pos_ stands on the reported byte, which error_at_next relies on to name its column.
int JsonReader::peek_after_space() {
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return static_cast<unsigned char>(c);
        ++pos_;
    }
    return -1;
}

JsonReader::Position JsonReader::position_of(std::size_t index) const {
    const std::string_view before = text_.substr(0, index);
    const std::size_t last_newline = before.rfind('\n');
    const std::size_t line_start = last_newline == std::string_view::npos ? 0 : last_newline + 1;
    const auto lines = static_cast<std::size_t>(std::count(before.begin(), before.begin() + line_start, '\n'));
    return {lines + 1, index - line_start};
}

// Points at the last byte consumed; for errors found after moving past the offending byte.
JsonError JsonReader::error_here(std::string message) const {
    const Position p = position_of(std::min(pos_, text_.size()));
    return {std::move(message), p.line, p.column};
}

// Points at the byte still unread at pos_; for errors found by peeking. At the end of the text the
// position is held at its last byte.
JsonError JsonReader::error_at_next(std::string message) const {
    const Position p = position_of(std::min(pos_ + 1, text_.size()));
    return {std::move(message), p.line, p.column};
}

// Takes one level from the remaining depth and must be paired with leave(), as close_level does. A
// refused level changes nothing.
JsonStatus JsonReader::enter() {
    if (depth_left_ == 0) return fail(error_at_next("recursion limit exceeded"));
    --depth_left_;
    return json_ok();
}

JsonResult<std::uint32_t> JsonReader::read_hex4() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        if (at_end()) return fail(error_here(EOF_STRING));
        const int digit = hex_value(static_cast<unsigned char>(text_[pos_]));
        // Moves on before the digit is judged, so the error's column includes the bad character.
        ++pos_;
        if (digit < 0) return fail(error_here("invalid escape"));
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

// Expects pos_ just past the backslash and appends the decoded character to out.
JsonStatus JsonReader::append_escape(std::string& out) {
    if (at_end()) return fail(error_here(EOF_STRING));
    const char c = text_[pos_++];
    switch (c) {
        case '"': out += '"'; return json_ok();
        case '\\': out += '\\'; return json_ok();
        case '/': out += '/'; return json_ok();
        case 'b': out += '\b'; return json_ok();
        case 'f': out += '\f'; return json_ok();
        case 'n': out += '\n'; return json_ok();
        case 'r': out += '\r'; return json_ok();
        case 't': out += '\t'; return json_ok();
        case 'u': break;
        default: return fail(error_here("invalid escape"));
    }
    auto unit = read_hex4();
    if (!unit) return fail(std::move(unit).error());
    std::uint32_t cp = *unit;
    // A low surrogate is valid only as the second half of a pair, which is read below.
    if (cp >= 0xDC00 && cp <= 0xDFFF) return fail(error_here(INVALID_CODE_POINT));
    if (cp >= 0xD800 && cp <= 0xDBFF) {
        if (text_.substr(pos_, 2) != "\\u") return fail(error_here("lone leading surrogate in hex escape"));
        pos_ += 2;
        auto low = read_hex4();
        if (!low) return fail(std::move(low).error());
        if (*low < 0xDC00 || *low > 0xDFFF) return fail(error_here(INVALID_CODE_POINT));
        cp = 0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00);
    }
    append_utf8(out, cp);
    return json_ok();
}

// The caller must have seen the opening quote at pos_, as it is skipped unchecked. On success pos_
// is just past the closing quote.
JsonResult<std::string> JsonReader::read_string() {
    std::string out;
    ++pos_;  // the opening quote
    for (;;) {
        const std::size_t run_start = pos_;
        // Steps over a run of plain bytes so that it can be copied in one append; escapes, the
        // closing quote and control bytes end the run. Sequences from 0x80 up are checked and
        // passed whole.
        while (pos_ < text_.size()) {
            const auto c = static_cast<unsigned char>(text_[pos_]);
            if (c == '"' || c == '\\' || c < 0x20) break;
            if (c < 0x80) {
                ++pos_;
                continue;
            }
            const std::size_t n = utf8_sequence_at(text_, pos_).length;
            if (n == 0) return fail(error_at_next(INVALID_CODE_POINT));
            pos_ += n;
        }
        out.append(text_.data() + run_start, pos_ - run_start);
        if (at_end()) return fail(error_here(EOF_STRING));
        const char c = text_[pos_];
        if (c == '"') {
            ++pos_;
            return out;
        }
        // Only a backslash or a byte below 0x20 can be left here, as the inner loop stops at
        // nothing else within the text.
        if (c != '\\') return fail(error_at_next("control character (\\u0000-\\u001F) found while parsing a string"));
        ++pos_;
        if (auto escaped = append_escape(out); !escaped) return fail(std::move(escaped).error());
    }
}

// Converts the text from start to pos_, sign included, so pos_ must already be past the last
// digit.
JsonResult<JsonNumber> JsonReader::read_float_text(std::size_t start, bool negative) {
    const std::string_view digits = text_.substr(start, pos_ - start);
    JsonNumber n;
    n.kind = JsonNumber::Kind::Float;
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), n.float_value);
    if (r.ec == std::errc::result_out_of_range) {
        // from_chars reports too large and too small alike and leaves the value unset, hence the
        // second look at the text. 1e400 fails, while 1e-400 becomes 0.0 and -1e-400 becomes -0.0.
        if (decimal_overflows(digits)) return fail(error_here("number out of range"));
        n.float_value = negative ? -0.0 : 0.0;
    } else if (r.ec != std::errc() || !std::isfinite(n.float_value)) {
        return fail(error_here("number out of range"));
    }
    return n;
}

// Checks the JSON grammar by hand and sums the integer digits on the way; only fractions,
// exponents and oversized integers are converted again from the text. The caller must have seen a
// minus or a digit at pos_.
JsonResult<JsonNumber> JsonReader::read_number() {
    const std::size_t start = pos_;
    const bool negative = text_[pos_] == '-';
    if (negative) ++pos_;
    if (at_end()) return fail(error_here(EOF_VALUE));
    std::uint64_t magnitude = 0;
    bool overflow = false;
    // A leading zero must stand alone: 0 and 0.5 pass, 01 fails at the 1.
    if (text_[pos_] == '0') {
        ++pos_;
        if (!at_end() && is_digit(text_[pos_])) return fail(error_at_next(INVALID_NUMBER));
    } else if (is_digit(text_[pos_])) {
        while (!at_end() && is_digit(text_[pos_])) {
            const auto d = static_cast<std::uint64_t>(text_[pos_] - '0');
            // Tested before multiplying. With 1844674407370955161 read so far, a 5 still fits and
            // gives the 64-bit maximum, while a 6 sets the flag. From then on magnitude has
            // wrapped and is not used.
            if (magnitude > (UINT64_MAX - d) / 10) overflow = true;
            magnitude = magnitude * 10 + d;
            ++pos_;
        }
    } else {
        return fail(error_at_next(INVALID_NUMBER));
    }
    bool is_float = false;
    if (!at_end() && text_[pos_] == '.') {
        ++pos_;
        if (at_end() || !is_digit(text_[pos_])) return fail(at_end() ? error_here(EOF_VALUE) : error_at_next(INVALID_NUMBER));
        while (!at_end() && is_digit(text_[pos_])) ++pos_;
        is_float = true;
    }
    if (!at_end() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
        ++pos_;
        if (!at_end() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
        if (at_end() || !is_digit(text_[pos_])) return fail(at_end() ? error_here(EOF_VALUE) : error_at_next(INVALID_NUMBER));
        while (!at_end() && is_digit(text_[pos_])) ++pos_;
        is_float = true;
    }
    // Integers beyond 64 bits and the negative zero are read as floating point.
    if (is_float || overflow) return read_float_text(start, negative);
    JsonNumber n;
    if (!negative) {
        n.kind = JsonNumber::Kind::Unsigned;
        n.unsigned_value = magnitude;
        n.float_value = static_cast<double>(magnitude);
    } else if (magnitude == 0 || magnitude > (std::uint64_t{1} << 63)) {
        // Reached by -0, which keeps its sign as -0.0, and by values below -2^63, which no signed
        // 64-bit integer holds.
        n.kind = JsonNumber::Kind::Float;
        n.float_value = -static_cast<double>(magnitude);
    } else {
        n.kind = JsonNumber::Kind::Negative;
        // For a magnitude of 2^63 the subtraction wraps to 2^63 again, which converts to the
        // lowest signed value.
        n.negative_value = static_cast<std::int64_t>(0 - magnitude);
        n.float_value = static_cast<double>(n.negative_value);
    }
    return n;
}

// Expects the first letter to be consumed already, so "null" is checked with "ull". What follows
// the word is left to the next read: in "nullx" the x fails there.
JsonStatus JsonReader::read_ident(std::string_view rest) {
    for (const char expected : rest) {
        if (at_end()) return fail(error_here(EOF_VALUE));
        const char c = text_[pos_++];
        if (c != expected) return fail(error_here("expected ident"));
    }
    return json_ok();
}

// Describes the value found in place of the expected one. Scalars are read in full, so a malformed
// one yields its own error instead, and the column is that of its last byte: "ab" in quotes at the
// start of the text gives column 4. Arrays and objects are named by their bracket alone and stay
// unread.
JsonError JsonReader::invalid_type(std::string_view expected) {
    std::string found;
    const int c = peek_after_space();
    switch (c) {
        case -1: return error_at_next(EOF_VALUE);
        case 'n':
        case 't':
        case 'f': {
            ++pos_;
            const std::string_view rest = c == 'n' ? "ull" : c == 't' ? "rue" : "alse";
            if (auto ident = read_ident(rest); !ident) return std::move(ident).error();
            found = c == 'n' ? "null" : c == 't' ? "boolean `true`" : "boolean `false`";
            break;
        }
        case '"': {
            auto text = read_string();
            if (!text) return std::move(text).error();
            found = found_string(*text);
            break;
        }
        case '[': found = "sequence"; break;
        case '{': found = "map"; break;
        default: {
            if (c != '-' && !is_digit(c)) return error_at_next("expected value");
            auto number = read_number();
            if (!number) return std::move(number).error();
            found = found_number(*number);
        }
    }
    return error_here("invalid type: " + found + ", expected " + std::string(expected));
}

// Call it after the opening bracket is consumed, with first set to true for each new array; it
// clears the flag itself. True means that a value should follow at pos_. False means that a
// closing bracket is there, still unread, for end_array to consume.
JsonResult<bool> JsonReader::next_element(bool& first) {
    int c = peek_after_space();
    if (c == ']') return false;
    if (c == ',' && !first) {
        ++pos_;
        c = peek_after_space();
    } else if (c == -1) {
        return fail(error_at_next(EOF_LIST));
    } else if (!first) {
        return fail(error_at_next("expected `,` or `]`"));
    }
    first = false;
    // A bracket can be seen here only after a comma, as in [1,]. A comma before the first element
    // gets past this and fails when the value is read.
    if (c == ']') return fail(error_at_next(TRAILING_COMMA));
    if (c == -1) return fail(error_at_next(EOF_VALUE));
    return true;
}

// Works as next_element does, but true also promises a quote at pos_, so read_string can follow
// directly.
JsonResult<bool> JsonReader::next_key(bool& first) {
    int c = peek_after_space();
    if (c == '}') return false;
    if (c == ',' && !first) {
        ++pos_;
        c = peek_after_space();
    } else if (c == -1) {
        return fail(error_at_next(EOF_OBJECT));
    } else if (!first) {
        return fail(error_at_next("expected `,` or `}`"));
    }
    first = false;
    if (c == '"') return true;
    if (c == '}') return fail(error_at_next(TRAILING_COMMA));
    if (c == -1) return fail(error_at_next(EOF_VALUE));
    return fail(error_at_next("key must be a string"));
}

JsonStatus JsonReader::expect_colon() {
    const int c = peek_after_space();
    if (c == ':') {
        ++pos_;
        return json_ok();
    }
    return fail(error_at_next(c == -1 ? EOF_OBJECT : "expected `:`"));
}

// Serves a caller that has taken the elements it wants. If more follow, it looks beyond the comma
// to tell the cases apart: after two elements, [1,2,] is a trailing comma and [1,2,3] has trailing
// characters.
JsonStatus JsonReader::end_array() {
    const int c = peek_after_space();
    if (c == ']') {
        ++pos_;
        return json_ok();
    }
    if (c == ',') {
        ++pos_;
        return fail(error_at_next(peek_after_space() == ']' ? TRAILING_COMMA : TRAILING_CHARACTERS));
    }
    return fail(error_at_next(c == -1 ? EOF_LIST : TRAILING_CHARACTERS));
}

JsonStatus JsonReader::end_object() {
    const int c = peek_after_space();
    if (c == '}') {
        ++pos_;
        return json_ok();
    }
    return fail(error_at_next(c == ',' ? TRAILING_COMMA : c == -1 ? EOF_OBJECT : TRAILING_CHARACTERS));
}

// To be called after the outermost value: only blanks may remain.
JsonStatus JsonReader::finish() {
    if (peek_after_space() != -1) return fail(error_at_next(TRAILING_CHARACTERS));
    return json_ok();
}

// Reads one value without recursion, so skipped values of any depth cannot exhaust the stack.
JsonStatus JsonReader::read_value_of_any_depth(bool count_depth, JsonValueSummary* summary) {
    std::string open;  // the brackets open inside this value, innermost last
    std::string scratch;
    bool first_token = true;
    // Only the first token fills the summary, so [1,2] is summed up as "sequence" and its numbers
    // leave no trace.
    const auto note = [&](JsonValueSummary::Kind kind, double number, std::string found) {
        if (first_token && summary != nullptr) *summary = {kind, number, std::move(found)};
        first_token = false;
    };
    const auto open_level = [&](char bracket) -> JsonStatus {
        if (count_depth) {
            // Asked before the bracket is consumed, so that the error's column points at it.
            if (auto entered = enter(); !entered) return entered;
        }
        ++pos_;
        open.push_back(bracket);
        return json_ok();
    };
    const auto close_level = [&] {
        ++pos_;
        open.pop_back();
        if (count_depth) leave();
    };
    // The key's text is thrown away, but its escapes and UTF-8 are still checked.
    const auto read_key = [&]() -> JsonStatus {
        auto key = read_string();
        if (!key) return fail(std::move(key).error());
        return expect_colon();
    };

    // Each round reads a scalar or opens one bracket. For {"a":[1,2]} the rounds start at the
    // brace, the square bracket, the 1 and the 2; after the 2 the inner loop closes both brackets
    // and the method returns.
    for (;;) {
        // A value is expected here.
        const int c = peek_after_space();
        // Becomes false when a bracket was opened and its first child comes next. An empty array
        // or object is closed on the spot and counts as a finished value.
        bool value_done = true;
        switch (c) {
            case -1: return fail(error_at_next(EOF_VALUE));
            case '[': {
                note(JsonValueSummary::Kind::Other, 0, "sequence");
                if (auto s = open_level('['); !s) return s;
                const int next = peek_after_space();
                if (next == ']') close_level();
                else if (next == -1) return fail(error_at_next(EOF_LIST));
                else value_done = false;
                break;
            }
            case '{': {
                note(JsonValueSummary::Kind::Other, 0, "map");
                if (auto s = open_level('{'); !s) return s;
                const int next = peek_after_space();
                if (next == '}') {
                    close_level();
                } else if (next == '"') {
                    if (auto s = read_key(); !s) return s;
                    value_done = false;
                } else {
                    return fail(error_at_next(next == -1 ? EOF_OBJECT : "key must be a string"));
                }
                break;
            }
            case '"': {
                auto text = read_string();
                if (!text) return fail(std::move(text).error());
                // Tested here as well as in note, so that the quoted text is built only when it
                // will be kept.
                if (first_token && summary != nullptr) note(JsonValueSummary::Kind::Other, 0, found_string(*text));
                first_token = false;
                break;
            }
            case 'n':
            case 't':
            case 'f': {
                ++pos_;
                if (auto s = read_ident(c == 'n' ? "ull" : c == 't' ? "rue" : "alse"); !s) return s;
                if (c == 'n') note(JsonValueSummary::Kind::Null, 0, "null");
                else note(JsonValueSummary::Kind::Other, 0, c == 't' ? "boolean `true`" : "boolean `false`");
                break;
            }
            default: {
                if (c != '-' && !is_digit(c)) return fail(error_at_next("expected value"));
                auto number = read_number();
                if (!number) return fail(std::move(number).error());
                note(JsonValueSummary::Kind::Number, number->as_double(), {});
            }
        }
        if (!value_done) continue;
        // After a value: close what ends here, stop before the next value.
        bool need_value = false;
        // Closes as many levels as end at this point and stops at a comma, once any key after it
        // has been read. With no bracket open the value is complete, and what follows it is left
        // alone.
        while (!open.empty() && !need_value) {
            const int next = peek_after_space();
            const bool in_array = open.back() == '[';
            if (next == (in_array ? ']' : '}')) {
                close_level();
            } else if (next == ',') {
                ++pos_;
                const int after = peek_after_space();
                if (in_array) {
                    // A text that ends after this comma passes here and fails as a missing value
                    // in the next round.
                    if (after == ']') return fail(error_at_next(TRAILING_COMMA));
                } else if (after == '"') {
                    if (auto s = read_key(); !s) return s;
                } else {
                    return fail(error_at_next(after == '}' ? TRAILING_COMMA
                                              : after == -1 ? EOF_VALUE
                                                            : "key must be a string"));
                }
                need_value = true;
            } else if (next == -1) {
                return fail(error_at_next(in_array ? EOF_LIST : EOF_OBJECT));
            } else {
                return fail(error_at_next(in_array ? "expected `,` or `]`" : "expected `,` or `}`"));
            }
        }
        if (!need_value) return json_ok();
    }
}

// Counts nested brackets against the same depth limit as enter(), unlike skip_value.
JsonResult<JsonValueSummary> JsonReader::read_any_value() {
    JsonValueSummary summary;
    if (auto s = read_value_of_any_depth(true, &summary); !s) return fail(std::move(s).error());
    return summary;
}

// Skipped text must still be valid JSON. Its nesting takes nothing from depth_left_ and costs one
// byte in the bracket stack per open level.
JsonStatus JsonReader::skip_value() { return read_value_of_any_depth(false, nullptr); }

}  // namespace ostrel
