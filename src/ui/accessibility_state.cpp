#include "ui/accessibility_state.h"

#include <QQmlEngine>

namespace ostrel {

AccessibilityState::AccessibilityState(QObject* parent) : QObject(parent), active_(QAccessible::isActive()) {
    QAccessible::installActivationObserver(this);
}

AccessibilityState::~AccessibilityState() { QAccessible::removeActivationObserver(this); }

void AccessibilityState::accessibilityActiveChanged(bool active) {
    if (active == active_) return;
    active_ = active;
    emit active_changed();
}

void register_accessibility_state() {
    qmlRegisterSingletonType<AccessibilityState>("Ostrel", 1, 0, "AccessibilityState",
                                                 [](QQmlEngine*, QJSEngine*) -> QObject* { return new AccessibilityState; });
}

}  // namespace ostrel
