/*
 * Turns the value at the cursor into a text, a boolean, a bounded integer or nothing. Each reader
 * looks past white space at the first byte; the plain readers hand a byte of the wrong kind to
 * invalid_type, which words the failure. Both integer readers go through one bounded routine, and
 * the optional readers share a template that tries null before the plain reader. The position
 * lives in the JsonReader and nothing here moves it back, so a value can't be read again after a
 * failure.
 */
#include "service/record_reader.h"

#include "common/utf8.h"

namespace ostrel {
namespace {

bool starts_number(int c) { return c == '-' || (c >= '0' && c <= '9'); }

// A JSON number where an integer of [min, max] is expected.
JsonStatus read_bounded_integer(JsonReader& r, std::string_view expected, std::int64_t min, std::uint64_t max,
                                std::int64_t& out) {
    if (!starts_number(r.peek_after_space())) return fail(r.invalid_type(expected));
    auto number = r.read_number();
    if (!number) return fail(std::move(number).error());
    const JsonNumber& n = *number;
    // The number is already consumed when its range is checked, so the message is built with
    // error_here rather than error_at_next.
    const auto invalid_value = [&] {
        return fail(r.error_here("invalid value: " + found_number(n) + ", expected " + std::string(expected)));
    };
    switch (n.kind) {
        case JsonNumber::Kind::Unsigned:
            if (n.unsigned_value > max) return invalid_value();
            // Both callers pass a max of at most INT64_MAX, so the cast keeps the value; with a
            // larger max it could turn negative.
            out = static_cast<std::int64_t>(n.unsigned_value);
            return json_ok();
        case JsonNumber::Kind::Negative:
            // With min 0, as for ports, even -1 fails here as an invalid value, not as an invalid
            // type.
            if (n.negative_value < min) return invalid_value();
            out = n.negative_value;
            return json_ok();
        case JsonNumber::Kind::Float: break;
    }
    return fail(r.error_here("invalid type: " + found_number(n) + ", expected " + std::string(expected)));
}

}  // namespace

// A false leaves the value itself unread, so the caller can go on to read it. Once the 'n' is
// consumed there is no way back: "nul" is an error, not false.
JsonResult<bool> read_null(JsonReader& r) {
    if (r.peek_after_space() != 'n') return false;
    r.advance();
    if (auto ident = r.read_ident("ull"); !ident) return fail(std::move(ident).error());
    return true;
}

JsonStatus read_text(JsonReader& r, std::string& out) {
    if (r.peek_after_space() != '"') return fail(r.invalid_type("a string"));
    auto text = r.read_string();
    if (!text) return fail(std::move(text).error());
    out = std::move(text).value();
    return json_ok();
}

JsonStatus read_shown_text(JsonReader& r, std::string& out) {
    auto read = read_text(r, out);
    // read_text sets out only on success, so a failed read leaves the old text as it was.
    if (read) out = display_text(out);
    return read;
}

JsonStatus read_bool(JsonReader& r, bool& out) {
    const int c = r.peek_after_space();
    if (c != 't' && c != 'f') return fail(r.invalid_type("a boolean"));
    r.advance();
    if (auto ident = r.read_ident(c == 't' ? "rue" : "alse"); !ident) return ident;
    out = c == 't';
    return json_ok();
}

JsonStatus read_i64(JsonReader& r, std::int64_t& out) {
    return read_bounded_integer(r, INTEGER_TYPE, INT64_MIN, INT64_MAX, out);
}

JsonStatus read_port(JsonReader& r, std::uint16_t& out) {
    std::int64_t value = 0;
    if (auto read = read_bounded_integer(r, PORT_TYPE, 0, 65535, value); !read) return read;
    // The range was checked against 65535 on the wide value, so narrowing loses nothing: 65536 has
    // already failed and left out alone.
    out = static_cast<std::uint16_t>(value);
    return json_ok();
}

namespace {

template <class T, class ReadValue>
JsonStatus read_optional(JsonReader& r, std::optional<T>& out, ReadValue read_value) {
    auto is_null = read_null(r);
    if (!is_null) return fail(std::move(is_null).error());
    if (*is_null) {
        out.reset();
        return json_ok();
    }
    // Read into a local first, so a failing value leaves the previous content of out in place;
    // only null or a complete value changes it.
    T value{};
    if (auto read = read_value(r, value); !read) return read;
    out = std::move(value);
    return json_ok();
}

}  // namespace

JsonStatus read_optional_text(JsonReader& r, std::optional<std::string>& out) { return read_optional(r, out, read_text); }
JsonStatus read_optional_shown_text(JsonReader& r, std::optional<std::string>& out) {
    return read_optional(r, out, read_shown_text);
}
JsonStatus read_optional_bool(JsonReader& r, std::optional<bool>& out) { return read_optional(r, out, read_bool); }
JsonStatus read_optional_i64(JsonReader& r, std::optional<std::int64_t>& out) { return read_optional(r, out, read_i64); }

}  // namespace ostrel
