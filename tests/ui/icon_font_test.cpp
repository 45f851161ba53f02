#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRawFont>

#include <gtest/gtest.h>

#include "ui/icon_font.h"

namespace ostrel {
namespace {

// Every glyph the window draws from the icon family resolves to a real glyph of the
// substitute, not to a fallback box from some other font.
TEST(IconFont, EveryGlyphOfTheWindowResolvesUnderTheFamilyName) {
    register_icon_font();
    register_icon_font();  // a second call changes nothing
    QFont font(QString::fromLatin1(ICON_FONT_FAMILY));
    font.setPixelSize(14);
    const QFontMetrics metrics(font);
    const QRawFont raw = QRawFont::fromFont(font);  // the matched font itself, no fallbacks
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Ostrel Icons"));  // the embedded substitute answers
    ASSERT_TRUE(raw.isValid());
    const char32_t glyphs[] = {0xE70D, 0xE710, 0xE711, 0xE72B, 0xE72E, 0xE738, 0xE76C, 0xE77B, 0xE785,
                               0xE7BA, 0xE7E8, 0xE80A, 0xE8BB, 0xE921, 0xE922, 0xE923, 0xE946};
    for (char32_t cp : glyphs) {
        EXPECT_TRUE(raw.supportsCharacter(cp)) << std::hex << static_cast<unsigned>(cp);
        EXPECT_GT(metrics.horizontalAdvance(QString::fromUcs4(&cp, 1)), 0) << std::hex << static_cast<unsigned>(cp);
    }
    EXPECT_FALSE(raw.supportsCharacter(U'A'));  // only the icons: text never falls into this font
}

}  // namespace
}  // namespace ostrel
