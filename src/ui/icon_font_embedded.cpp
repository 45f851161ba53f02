#include <QFont>
#include <QFontDatabase>
#include <QString>
#include <QStringList>

#include "ui/icon_font.h"

namespace ostrel {

// The system has no "Segoe MDL2 Assets": register the embedded stand-in and let the font
// matcher take it whenever the UI asks for that family.
void register_icon_font() {
    static const bool registered = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/icon_glyphs.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) return false;
        QFont::insertSubstitution(QString::fromLatin1(ICON_FONT_FAMILY), families.first());
        return true;
    }();
    (void)registered;
}

}  // namespace ostrel
