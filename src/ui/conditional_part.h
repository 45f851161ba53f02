#pragma once
// A part of an item that exists only while its condition holds, like a Loader's item but
// without the Loader's own item in between: the part's item is made straight into the item
// that holds the ConditionalPart. A map of a thousand markers, each with four conditional parts
// and a badge with three, so has thousands of items fewer to create, place and draw.
//
// Declared inside an item (the holder), with the part as its one child:
//     ConditionalPart { objectName: "ring"; active: is_current; CurrentExitRing { z: 1 } }
// The item is made when `active` becomes true (once the holder is complete) and dropped when it
// becomes false. It lies among the holder's children; its `z` orders it among them.

#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

class ConditionalPart : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool active READ active WRITE set_active NOTIFY active_changed)
    Q_PROPERTY(QQmlComponent* component READ component WRITE set_component NOTIFY component_changed)
    Q_PROPERTY(QQuickItem* item READ item NOTIFY item_changed)
    Q_CLASSINFO("DefaultProperty", "component")

public:
    explicit ConditionalPart(QObject* parent = nullptr);
    ~ConditionalPart() override;

    bool active() const { return active_; }
    void set_active(bool active);
    QQmlComponent* component() const { return component_; }
    void set_component(QQmlComponent* component);
    // The part's item while it exists, else null.
    QQuickItem* item() const { return item_; }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void active_changed();
    void component_changed();
    void item_changed();

private:
    void make();
    void drop();

    bool active_ = true;
    bool complete_ = false;
    QPointer<QQmlComponent> component_;
    QQuickItem* item_ = nullptr;
};

}  // namespace ostrel
