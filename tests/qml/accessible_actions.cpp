// Lets the QML tests reach an item as assistive technology does: its accessible role and name,
// and its default action, through the accessibility interface that the toolkit builds for it.
#include <QAccessible>
#include <QCoreApplication>
#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>

namespace {

class Accessibility : public QObject {
    Q_OBJECT

public:
    // Takes the default action; false when the item offers none.
    Q_INVOKABLE bool press(QQuickItem* item) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
        QAccessibleActionInterface* actions = face ? face->actionInterface() : nullptr;
        if (actions == nullptr || !actions->actionNames().contains(QAccessibleActionInterface::pressAction())) {
            return false;
        }
        actions->doAction(QAccessibleActionInterface::pressAction());
        return true;
    }

    // "button", "text", "editable text", or the role's number.
    Q_INVOKABLE QString role(QQuickItem* item) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
        if (face == nullptr) return QString();
        switch (face->role()) {
            case QAccessible::Button: return QStringLiteral("button");
            case QAccessible::StaticText: return QStringLiteral("text");
            case QAccessible::EditableText: return QStringLiteral("editable text");
            default: return QString::number(face->role());
        }
    }

    // As a client starting or stopping to read the accessibility tree would.
    Q_INVOKABLE void set_active(bool active) { QAccessible::setActive(active); }

    Q_INVOKABLE QString name(QQuickItem* item) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
        return face ? face->text(QAccessible::Name) : QString();
    }
};

void register_accessibility() {
    qmlRegisterSingletonType<Accessibility>("OstrelAccessibility", 1, 0, "Accessibility",
                                            [](QQmlEngine*, QJSEngine*) -> QObject* { return new Accessibility; });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(register_accessibility)

#include "accessible_actions.moc"
