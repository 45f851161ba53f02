#pragma once
// Reading records and lists with the JSON reader: value readers per field kind, records from
// objects (and, where allowed, positional arrays), lists read whole or not at all.

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/json_reader.h"

namespace ostrel {

// Value readers: white space before the value is skipped; a wrong kind fails with
// "invalid type: <found>, expected <kind>".
JsonStatus read_text(JsonReader& r, std::string& out);
// A text that the window shows: made safe to show (`display_text`: no control or bidirectional
// formatting characters, at most a few hundred code points) as it is read, so that no service
// text can freeze, reorder or split what the window draws.
JsonStatus read_shown_text(JsonReader& r, std::string& out);
JsonStatus read_bool(JsonReader& r, bool& out);
JsonStatus read_i64(JsonReader& r, std::int64_t& out);
JsonStatus read_port(JsonReader& r, std::uint16_t& out);
// null gives none; anything else is read as the kind itself.
JsonStatus read_optional_text(JsonReader& r, std::optional<std::string>& out);
JsonStatus read_optional_shown_text(JsonReader& r, std::optional<std::string>& out);
JsonStatus read_optional_bool(JsonReader& r, std::optional<bool>& out);
JsonStatus read_optional_i64(JsonReader& r, std::optional<std::int64_t>& out);
// True (and the null consumed) when null stands next.
JsonResult<bool> read_null(JsonReader& r);

template <class T>
struct Field {
    std::string_view key;
    bool required;
    JsonStatus (*read)(JsonReader&, T&);
};

struct RecordNames {
    std::string_view expecting;   // "struct Device"
    std::string_view positional;  // "struct Device with 5 elements"; empty: objects only
};

// Reads the members of an object whose '{' was consumed, up to and including its '}'.
// on_unknown(reader, key) reads the value of a key that is not a field.
template <class T, std::size_t N, class OnUnknown>
JsonStatus read_members(JsonReader& r, T& record, const std::array<Field<T>, N>& fields, OnUnknown on_unknown) {
    std::bitset<N> seen;
    bool first = true;
    for (;;) {
        auto more = r.next_key(first);
        if (!more) return fail(std::move(more).error());
        if (!*more) break;
        auto key = r.read_string();
        if (!key) return fail(std::move(key).error());
        std::size_t index = N;
        for (std::size_t i = 0; i < N; ++i) {
            if (fields[i].key == *key) index = i;
        }
        if (index < N && seen[index]) {
            r.peek_after_space();
            return fail(r.error_here("duplicate field `" + *key + "`"));
        }
        if (auto colon = r.expect_colon(); !colon) return colon;
        if (index == N) {
            if (auto skipped = on_unknown(r, std::move(*key)); !skipped) return skipped;
            continue;
        }
        seen.set(index);
        if (auto value = fields[index].read(r, record); !value) return value;
    }
    r.advance();  // the closing brace
    for (std::size_t i = 0; i < N; ++i) {
        if (fields[i].required && !seen[i]) {
            return fail(r.error_here("missing field `" + std::string(fields[i].key) + "`"));
        }
    }
    return json_ok();
}

// Reads the field values of a positional array whose '[' was consumed, and its ']'.
template <class T, std::size_t N>
JsonStatus read_positional(JsonReader& r, T& record, const std::array<Field<T>, N>& fields, std::string_view positional) {
    bool first = true;
    for (std::size_t i = 0; i < N; ++i) {
        auto more = r.next_element(first);
        if (!more) return fail(std::move(more).error());
        if (!*more) {
            if (auto end = r.end_array(); !end) return end;
            return fail(r.error_here("invalid length " + std::to_string(i) + ", expected " + std::string(positional)));
        }
        if (auto value = fields[i].read(r, record); !value) return value;
    }
    return r.end_array();
}

// One record: an object, or a positional array when the record has a positional form.
// after_close(reader, record) runs once the object's keys are complete (objects only).
template <class T, std::size_t N, class OnUnknown, class AfterClose>
JsonResult<T> read_record(JsonReader& r, const RecordNames& names, const std::array<Field<T>, N>& fields,
                          OnUnknown on_unknown, AfterClose after_close) {
    const int c = r.peek_after_space();
    const bool object = c == '{';
    if (!object && !(c == '[' && !names.positional.empty())) {
        return fail(c == -1 ? r.error_at_next("EOF while parsing a value") : r.invalid_type(names.expecting));
    }
    if (auto entered = r.enter(); !entered) return fail(std::move(entered).error());
    r.advance();
    T record{};
    JsonStatus read = object ? read_members(r, record, fields, on_unknown)
                             : read_positional(r, record, fields, names.positional);
    if (read && object) read = after_close(r, record);
    if (!read) return fail(std::move(read).error());
    r.leave();
    return record;
}

// Unknown keys of most records: their values are checked and dropped, at any depth.
inline JsonStatus skip_unknown(JsonReader& r, std::string&&) { return r.skip_value(); }
template <class T>
JsonStatus nothing_after_close(JsonReader&, T&) {
    return json_ok();
}

// The records of a list, in order; the first failing element fails the whole list.
template <class T, class ReadElement>
JsonResult<std::vector<T>> read_list(JsonReader& r, ReadElement read_element) {
    const int c = r.peek_after_space();
    if (c != '[') return fail(c == -1 ? r.error_at_next("EOF while parsing a value") : r.invalid_type("a sequence"));
    if (auto entered = r.enter(); !entered) return fail(std::move(entered).error());
    r.advance();
    std::vector<T> out;
    bool first = true;
    for (;;) {
        auto more = r.next_element(first);
        if (!more) return fail(std::move(more).error());
        if (!*more) break;
        auto element = read_element(r);
        if (!element) return fail(std::move(element).error());
        out.push_back(std::move(element).value());
    }
    if (auto end = r.end_array(); !end) return fail(std::move(end).error());
    r.leave();
    return out;
}

// A whole text holding exactly one value, with only white space after it.
template <class T, class ReadValue>
JsonResult<T> read_whole_text(std::string_view text, ReadValue read_value) {
    JsonReader r(text);
    auto value = read_value(r);
    if (!value) return value;
    if (auto end = r.finish(); !end) return fail(std::move(end).error());
    return value;
}

}  // namespace ostrel
