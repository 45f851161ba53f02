// The common rule of JSON reading: syntax, positions, nesting, numbers, strings and the texts
// of found values, seen through the whole-text readers.
#include <gtest/gtest.h>

#include <string>

#include "service/account_records.h"
#include "service/exit_records.h"

namespace ostrel {
namespace {

// Reduces a result to one string, so that success and the full error with its position compare in
// the same way.
template <class T>
std::string outcome(const JsonResult<T>& r) {
    return r ? "ok" : r.error().text();
}

// The depth counts brackets on each side: nested(2) gives "[[]]".
std::string nested(int depth, const std::string& inner = "") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

struct Case {
    const char* name;
    std::string body;
    std::string expected;  // "ok" or the full error text
};

class AccountText : public testing::TestWithParam<Case> {};

// Each row goes through parse_account alone, so the record's own field names and types appear in
// the expected texts of the common rule.
TEST_P(AccountText, GivesItsText) { EXPECT_EQ(outcome(parse_account(GetParam().body)), GetParam().expected); }

// This text is 79 bytes long, which is why a letter appended to it is reported at column 80, and a
// second value after one space at column 81.
const std::string ACCOUNT = R"({"expires_at":"2030-01-01T00:00:00Z","active":true,"devices":2,"max_devices":5})";

INSTANTIATE_TEST_SUITE_P(
    CommonRule, AccountText,
    testing::Values(
        Case{"Object", ACCOUNT, "ok"},
        Case{"LineFeedAfter", ACCOUNT + "\n", "ok"},
        Case{"WhiteSpaceAround", " \t\r\n" + ACCOUNT + " \t\r\n", "ok"},
        Case{"LetterAfter", ACCOUNT + "x", "trailing characters at line 1 column 80"},
        Case{"SecondValue", ACCOUNT + " {}", "trailing characters at line 1 column 81"},
        Case{"Empty", "", "EOF while parsing a value at line 1 column 0"},
        Case{"OnlySpace", "  \n ", "EOF while parsing a value at line 2 column 1"},
        Case{"ByteOrderMark", "\xEF\xBB\xBF" + ACCOUNT, "expected value at line 1 column 1"},
        Case{"MissingFirst", "{}", "missing field `expires_at` at line 1 column 2"},
        Case{"MissingLast", R"({"expires_at":"x","active":false,"devices":1})",
             "missing field `max_devices` at line 1 column 45"},
        Case{"Duplicate", R"({"active":true,"active":x})", "duplicate field `active` at line 1 column 23"},
        Case{"DuplicateBeforeMissing", R"({"devices":1,"devices":2})", "duplicate field `devices` at line 1 column 22"},
        Case{"EscapedKeyMatches", R"({"expires_at":"x","\u0061ctive":true,"devices":2,"max_devices":5,"active":true})",
             "duplicate field `active` at line 1 column 73"},
        Case{"CaseDiffersIsUnknown", R"({"Active":1,"expires_at":"x","active":true,"devices":2,"max_devices":5})", "ok"},
        Case{"UnknownRepeats", R"({"z":1,"z":[{}],"expires_at":"x","active":true,"devices":2,"max_devices":5})", "ok"},
        Case{"UnknownDeepIsSkipped", R"({"z":)" + nested(200) + R"(,"expires_at":"x","active":true,"devices":2,"max_devices":5})", "ok"},
        Case{"UnknownMalformed", R"({"z":[1,],"expires_at":"x"})", "trailing comma at line 1 column 9"},
        Case{"Positional", R"(["2030-01-01",true,2,5])", "ok"},
        Case{"PositionalShort", R"(["2030-01-01",true,2])", "invalid length 3, expected struct Account with 4 elements at line 1 column 21"},
        Case{"PositionalEmpty", "[]", "invalid length 0, expected struct Account with 4 elements at line 1 column 2"},
        Case{"PositionalLong", R"(["d",true,2,5,6])", "trailing characters at line 1 column 15"},
        Case{"PositionalTrailingComma", R"(["d",true,2,5,])", "trailing comma at line 1 column 15"},
        Case{"String", R"("soon")", "invalid type: string \"soon\", expected struct Account at line 1 column 6"},
        Case{"Integer", "42", "invalid type: integer `42`, expected struct Account at line 1 column 2"},
        Case{"Null", "null", "invalid type: null, expected struct Account at line 1 column 4"},
        Case{"ActiveString", R"({"active":"true"})", "invalid type: string \"true\", expected a boolean at line 1 column 16"},
        Case{"DevicesFloat", R"({"devices":2.0})", "invalid type: floating point `2.0`, expected i64 at line 1 column 14"},
        Case{"DevicesNegativeZero", R"({"devices":-0})", "invalid type: floating point `-0.0`, expected i64 at line 1 column 13"},
        Case{"DevicesExponent", R"({"devices":1e2})", "invalid type: floating point `100.0`, expected i64 at line 1 column 14"},
        Case{"DevicesTooLarge", R"({"devices":9223372036854775808})",
             "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 30"},
        Case{"DevicesBeyondU64", R"({"devices":18446744073709551616})",
             "invalid type: floating point `18446744073709551616.0`, expected i64 at line 1 column 31"},
        Case{"DevicesBelowI64", R"({"devices":-9223372036854775809})",
             "invalid type: floating point `-9223372036854775808.0`, expected i64 at line 1 column 31"},
        Case{"DevicesOutOfRange", R"({"devices":1e400})", "number out of range at line 1 column 16"},
        Case{"MaxDevicesNull", R"({"max_devices":null})", "invalid type: null, expected i64 at line 1 column 19"},
        Case{"NegativeDevicesKept", R"({"expires_at":"x","active":true,"devices":-3,"max_devices":5})", "ok"},
        Case{"LeadingZero", R"({"devices":01})", "invalid number at line 1 column 13"},
        Case{"LeadingPlus", R"({"devices":+1})", "expected value at line 1 column 12"},
        Case{"BareDot", R"({"devices":1.})", "invalid number at line 1 column 14"},
        Case{"NaN", R"({"devices":NaN})", "expected value at line 1 column 12"},
        Case{"Comment", "/*x*/" + ACCOUNT, "expected value at line 1 column 1"},
        Case{"SingleQuotes", R"({'active':true})", "key must be a string at line 1 column 2"},
        Case{"TrailingCommaInObject", R"({"expires_at":"x",})", "trailing comma at line 1 column 19"},
        Case{"MissingColon", R"({"active" true})", "expected `:` at line 1 column 11"},
        Case{"MissingComma", R"({"active":true "devices":1})", "expected `,` or `}` at line 1 column 16"},
        Case{"CutShort", R"({"expires_at":"x","act)", "EOF while parsing a string at line 1 column 22"},
        Case{"CutAfterValue", R"({"expires_at":"x")", "EOF while parsing an object at line 1 column 17"},
        Case{"BadKeyword", R"({"active":tru})", "expected ident at line 1 column 14"},
        Case{"ControlInString", "{\"expires_at\":\"a\tb\"}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 17"},
        Case{"BadEscape", R"({"expires_at":"\x"})", "invalid escape at line 1 column 17"},
        Case{"LoneSurrogate", R"({"expires_at":"\ud800"})", "lone leading surrogate in hex escape at line 1 column 21"},
        Case{"InvalidUtf8", "{\"expires_at\":\"\xC3\x28\"}", "invalid unicode code point at line 1 column 16"},
        Case{"Utf8Overlong", "{\"expires_at\":\"\xC0\xAF\"}", "invalid unicode code point at line 1 column 16"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Line feeds inside the text restart the column count, and the position is where reading stopped,
// not where the record began.
TEST(JsonReader, CountsLinesAndColumnsWhereTheFaultWasFound) {
    // On the second line two spaces, the key, the colon and a space fill 16 columns, so the 5
    // stands at 17.
    EXPECT_EQ(outcome(parse_account("{\n  \"expires_at\": 5\n}")),
              "invalid type: integer `5`, expected a string at line 2 column 17");
    EXPECT_EQ(outcome(parse_account("{\n}\n")), "missing field `expires_at` at line 2 column 1");
    // The sequence is refused on sight, before its bracket is consumed. The column is therefore 9,
    // the space in front, and not 10, where the bracket stands.
    EXPECT_EQ(outcome(parse_exit_list("[\n\n  {\"id\": []}]")), "invalid type: sequence, expected i64 at line 3 column 9");
}

TEST(JsonReader, AllowsOneHundredTwentySevenOpenLevels) {
    // The list and the exit take two levels; a position key's value may open 125 more.
    const auto exit_with = [](const std::string& value) {
        // The key "other" is not a field of the exit, yet its value counts towards the depth here.
        // The text before that value is 68 bytes long.
        return R"([{"id":1,"country":"c","city":"c","moniker":"m","state":"s","other":)" + value + "}]";
    };
    // 2 levels plus 125 give exactly the 127 that are allowed.
    EXPECT_EQ(outcome(parse_exit_list(exit_with(nested(125)))), "ok");
    const std::string too_deep = exit_with(nested(126));
    // message leaves out the position that text() appends, so the column can be checked
    // separately.
    EXPECT_EQ(parse_exit_list(too_deep).error().message, "recursion limit exceeded");
    // The value starts after 68 bytes, so its 126th bracket, the 128th open level, stands at 68 +
    // 126 = 194.
    EXPECT_EQ(parse_exit_list(too_deep).error().column, 194u);  // the 126th bracket
    // Skipped values of the other records have no limit, and cannot exhaust the stack.
    EXPECT_EQ(outcome(parse_account(R"({"z":)" + nested(1000000) + R"(,"expires_at":"x","active":true,"devices":2,"max_devices":5})")), "ok");
}

// Decoded as they stand in a text that is used, not shown (shown texts are cleaned after).
TEST(JsonReader, DecodesEscapesAndKeepsUtf8) {
    // The token is pasted between the quotes as it is, so the arguments are JSON source: a
    // backslash in a raw string reaches the reader as the start of an escape.
    const auto granted = [](const std::string& token) {
        return parse_granted(R"({"token":")" + token +
                             R"(","device":{"id":1,"name":"n","public_key":"p","tunnel_ip":"i","tunnel_ip6":"j"}})");
    };
    auto decoded = granted(R"(\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00 é)");
    ASSERT_TRUE(decoded) << decoded.error().text();
    EXPECT_EQ(decoded->token, "\"\\/\b\f\n\r\t\xC3\xA9\xF0\x9F\x98\x80 \xC3\xA9");
    auto with_nul = granted(R"(a\u0000b)");
    ASSERT_TRUE(with_nul);
    // The length is given because a string built from the bare literal would stop at the zero byte
    // and hold only "a".
    EXPECT_EQ(with_nul->token, std::string("a\0b", 3));
}

// A found string is escaped again before it is quoted in the error. The reader decodes \n to a
// real line feed, and the message shows it as backslash and n, so it stays on one line and its
// inner quotes cannot be taken for the closing one.
TEST(JsonReader, NamesFoundStringsWithEscapes) {
    EXPECT_EQ(parse_account(R"("a\"b\\c\nd")").error().message,
              "invalid type: string \"a\\\"b\\\\c\\nd\", expected struct Account");
}

}  // namespace
}  // namespace ostrel
