/*
 * Mirrors the toolkit's accessibility state in a property, reading it once at construction and
 * then following it as a registered observer until destruction.
 */
#include "ui/accessibility_state.h"

namespace ostrel {

AccessibilityState::AccessibilityState(QObject* parent) : QObject(parent), active_(QAccessible::isActive()) {
    QAccessible::installActivationObserver(this);
}

AccessibilityState::~AccessibilityState() { QAccessible::removeActivationObserver(this); }

void AccessibilityState::accessibilityActiveChanged(bool active) {
    // A repeated notification emits no signal, so bindings are not evaluated again for nothing.
    if (active == active_) return;
    active_ = active;
    emit active_changed();
}

}  // namespace ostrel
