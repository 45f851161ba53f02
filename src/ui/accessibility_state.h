#pragma once
// Whether an assistive technology is reading the window, as a QML singleton
// (`AccessibilityState.active`). Texts that only assistive technology reads can be built while
// it is active, instead of for every one of a thousand map markers on every re-clustering.

#include <QAccessible>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

class AccessibilityState : public QObject, public QAccessible::ActivationObserver {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool active READ active NOTIFY active_changed)

public:
    explicit AccessibilityState(QObject* parent = nullptr);
    ~AccessibilityState() override;

    bool active() const { return active_; }

    // Called by the toolkit when a client starts or stops reading the accessibility tree.
    void accessibilityActiveChanged(bool active) override;

signals:
    void active_changed();

private:
    bool active_ = false;
};

}  // namespace ostrel
