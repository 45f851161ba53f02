// The one check of a UTF-8 sequence, which every reader of outside text uses.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/utf8.h"

namespace ostrel {
namespace {

TEST(Utf8Sequence, WellFormedSequencesGiveTheirCodePointAndLength) {
    const struct {
        std::string bytes;
        std::uint32_t code_point;
        std::size_t length;
    } cases[] = {
        {"A", 0x41, 1},
        {"\x7F", 0x7F, 1},
        {"\xC2\x80", 0x80, 2},
        {"\xDF\xBF", 0x7FF, 2},
        {"\xE0\xA0\x80", 0x800, 3},
        {"\xED\x9F\xBF", 0xD7FF, 3},  // just below the surrogates
        {"\xEE\x80\x80", 0xE000, 3},  // just above them
        {"\xEF\xBF\xBF", 0xFFFF, 3},
        {"\xF0\x90\x80\x80", 0x10000, 4},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        {"\xC3\xA9tail", 0xE9, 2},  // what follows is not part of it
    };
    for (const auto& c : cases) {
        const Utf8Sequence sequence = utf8_sequence_at(c.bytes, 0);
        EXPECT_EQ(sequence.code_point, c.code_point) << c.bytes;
        EXPECT_EQ(sequence.length, c.length) << c.bytes;
    }
}

TEST(Utf8Sequence, MalformedSequencesStartNothing) {
    const char* cases[] = {
        "\x80",              // a continuation byte alone
        "\xC0\x80",          // overlong U+0000
        "\xC1\xBF",          // overlong U+007F
        "\xE0\x9F\xBF",      // overlong U+07FF
        "\xF0\x8F\xBF\xBF",  // overlong U+FFFF
        "\xED\xA0\x80",      // a high surrogate
        "\xED\xBF\xBF",      // a low surrogate
        "\xF4\x90\x80\x80",  // past U+10FFFF
        "\xF5\x80\x80\x80",  // no such lead byte
        "\xFF",
        "\xE2\x28\xA1",      // a continuation missing in the middle
        "\xE2\x82",          // cut off at the end
        "\xF0\x9F\x98",
    };
    for (const std::string bytes : cases) {
        EXPECT_EQ(utf8_sequence_at(bytes, 0).length, 0u) << bytes;
        EXPECT_FALSE(is_valid_utf8(bytes)) << bytes;
    }
}

TEST(Utf8Sequence, ReadsAtAnyOffsetWithoutLookingPastTheEnd) {
    const std::string text = "a\xE2\x82\xAC\xF0\x9F\x99\x82";  // "a€🙂"
    EXPECT_EQ(utf8_sequence_at(text, 1).code_point, 0x20ACu);
    EXPECT_EQ(utf8_sequence_at(text, 4).code_point, 0x1F642u);
    EXPECT_EQ(utf8_sequence_at(text, 2).length, 0u) << "inside a sequence";
    // The view ends inside the last sequence: the bytes beyond it are not read.
    EXPECT_EQ(utf8_sequence_at(std::string_view(text).substr(0, 7), 4).length, 0u);
    EXPECT_TRUE(is_valid_utf8(text));
}

}  // namespace
}  // namespace ostrel
