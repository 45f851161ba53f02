// Outside texts made safe to show: controls, bidirectional formatting, invalid bytes, length.
#include <gtest/gtest.h>

#include <string>

#include "common/utf8.h"

namespace ostrel {
namespace {

std::string repeat(const std::string& piece, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += piece;
    return out;
}

TEST(DisplayText, ControlsBecomeSpacesAndBidiFormattingIsMarked) {
    using namespace std::string_literals;
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"Invalid account number.", "Invalid account number."},
        {"line one\nline two\r\n", "line one line two  "},
        {"nul\0inside"s, "nul inside"},
        {"tab\tbell\adel\x7F", "tab bell del "},
        {"c1 \xC2\x85 \xC2\x9B", "c1    "},
        {"sep\xE2\x80\xA8par\xE2\x80\xA9", "sep par "},
        // "pay to " RLO "gpj.exe" PDF: shown in the order it was sent, the override made visible.
        {"pay to \xE2\x80\xAEgpj.exe\xE2\x80\xAC", "pay to \xEF\xBF\xBDgpj.exe\xEF\xBF\xBD"},
        {"\xE2\x81\xA6iso\xE2\x81\xA9 \xE2\x80\x8Fmark \xD8\x9C", "\xEF\xBF\xBDiso\xEF\xBF\xBD \xEF\xBF\xBDmark \xEF\xBF\xBD"},
        {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
        {"Göteborg · 東京 🙂", "Göteborg · 東京 🙂"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(display_text(c.in), c.out) << c.in;
}

TEST(DisplayText, LongTextsAreCutByCodePointsWithAnEllipsis) {
    const std::string ellipsis = "\xE2\x80\xA6";
    EXPECT_EQ(display_text(repeat("a", 300)), repeat("a", 300));
    EXPECT_EQ(display_text(repeat("a", 301)), repeat("a", 299) + ellipsis);
    EXPECT_EQ(display_text(repeat("a", 5000)), repeat("a", 299) + ellipsis);
    // Multi-byte characters count once and are never split.
    EXPECT_EQ(display_text(repeat("é", 400)), repeat("é", 299) + ellipsis);
    EXPECT_EQ(display_text(repeat("🙂", 300)), repeat("🙂", 300));
    EXPECT_EQ(display_text(repeat("\n", 1000)), repeat(" ", 299) + ellipsis);
}

}  // namespace
}  // namespace ostrel
