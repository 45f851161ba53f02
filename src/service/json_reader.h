#pragma once
// The JSON reader behind every record the program reads: a cursor over one whole text that
// knows its position, the nesting limit, the value kinds and the fixed failure texts.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.h"

namespace ostrel {

// One failure of the reader: a message and where the reader stood when it found the fault.
struct JsonError {
    std::string message;
    std::size_t line = 0;
    std::size_t column = 0;

    // The message followed by " at line L column C".
    std::string text() const;
    bool operator==(const JsonError&) const = default;
};

template <class T>
using JsonResult = Result<T, JsonError>;
using JsonStatus = Status<JsonError>;
inline JsonStatus json_ok() { return Unit{}; }

// Short names of the expected number kinds in messages.
inline constexpr std::string_view INTEGER_TYPE = "i64";
inline constexpr std::string_view PORT_TYPE = "u16";
inline constexpr std::string_view NUMBER_TYPE = "f64";

// At most this many arrays and objects may be open at once while a record is read.
inline constexpr int MAX_NESTING = 127;

struct JsonNumber {
    enum class Kind { Unsigned, Negative, Float };
    Kind kind = Kind::Unsigned;
    std::uint64_t unsigned_value = 0;  // Kind::Unsigned
    std::int64_t negative_value = 0;   // Kind::Negative (always below zero)
    double float_value = 0;            // Kind::Float; also the value of every kind as a double

    double as_double() const;
};

// What stood where a value was expected, as the messages name it ("null", "integer `5`", ...).
std::string found_integer(std::uint64_t value, bool negative);
std::string found_float(double value);
std::string found_string(std::string_view text);
std::string found_number(const JsonNumber& number);

// A value read whole and kept only as what later checks need of it.
struct JsonValueSummary {
    enum class Kind { Null, Number, Other };
    Kind kind = Kind::Null;
    double number = 0;
    std::string found;  // for Kind::Other: the value as a message names it
};

class JsonReader {
public:
    explicit JsonReader(std::string_view text) : text_(text) {}

    // Skips white space; the next byte, or -1 at the end of the text.
    int peek_after_space();
    void advance() { ++pos_; }
    bool at_end() const { return pos_ >= text_.size(); }

    // A failure found after consuming input (column counts what was consumed on the line).
    JsonError error_here(std::string message) const;
    // A failure found while looking at the next byte (column of that byte).
    JsonError error_at_next(std::string message) const;

    // Opens one nesting level at an opening bracket (not yet consumed); fails at the limit.
    JsonStatus enter();
    void leave() { ++depth_left_; }

    // A JSON string at the cursor ('"' next, white space already skipped).
    JsonResult<std::string> read_string();
    // A JSON number at the cursor ('-' or a digit next).
    JsonResult<JsonNumber> read_number();
    // The keyword rest after its first letter ("ull", "rue", "alse").
    JsonStatus read_ident(std::string_view rest);

    // Reads whatever value stands next and fails with "invalid type: <found>, expected <what>".
    // Scalars are consumed first; arrays and objects are not.
    JsonError invalid_type(std::string_view expected);

    // Reads one complete value of any kind and depth. Counting: each array and object takes a
    // nesting level; skipped: levels are not counted (and nothing is kept).
    JsonResult<JsonValueSummary> read_any_value();
    JsonStatus skip_value();

    // Separators of arrays and objects, with the reader's own syntax texts.
    // Before each element: true when one follows, false at ']' (which is then consumed by
    // end_array). first is true before the first element.
    JsonResult<bool> next_element(bool& first);
    JsonResult<bool> next_key(bool& first);  // true with '"' next
    JsonStatus expect_colon();
    JsonStatus end_array();
    JsonStatus end_object();

    // Only white space may follow the value.
    JsonStatus finish();

private:
    struct Position {
        std::size_t line;
        std::size_t column;
    };
    Position position_of(std::size_t index) const;
    JsonResult<std::uint32_t> read_hex4();
    JsonStatus append_escape(std::string& out);
    JsonResult<JsonNumber> read_float_text(std::size_t start, bool negative);
    JsonStatus read_value_of_any_depth(bool count_depth, JsonValueSummary* summary);

    std::string_view text_;
    std::size_t pos_ = 0;
    int depth_left_ = MAX_NESTING;
};

}  // namespace ostrel
