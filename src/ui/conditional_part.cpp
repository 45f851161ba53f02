#include "ui/conditional_part.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlInfo>

namespace ostrel {

ConditionalPart::ConditionalPart(QObject* parent) : QObject(parent) {}

// The item, a child of this object, goes with it.
ConditionalPart::~ConditionalPart() = default;

void ConditionalPart::set_active(bool active) {
    if (active == active_) return;
    active_ = active;
    if (active_) {
        make();
    } else {
        drop();
    }
    emit active_changed();
}

void ConditionalPart::set_component(QQmlComponent* component) {
    if (component == component_) return;
    drop();
    component_ = component;
    make();
    emit component_changed();
}

void ConditionalPart::componentComplete() {
    complete_ = true;
    make();
}

void ConditionalPart::make() {
    auto* holder = qobject_cast<QQuickItem*>(parent());
    if (!complete_ || !active_ || item_ != nullptr || !component_ || holder == nullptr) return;
    // Made in the context the component was written in, as a Loader's item is, so that its
    // bindings see the holder's ids and properties.
    QQmlContext* context = component_->creationContext();
    if (context == nullptr) context = qmlContext(this);
    QObject* made = component_->beginCreate(context);
    auto* made_item = qobject_cast<QQuickItem*>(made);
    if (made_item == nullptr) {
        if (made != nullptr) {
            component_->completeCreate();
            delete made;
        }
        qmlWarning(this) << "the part is not an item";
        return;
    }
    QQmlEngine::setObjectOwnership(made_item, QQmlEngine::CppOwnership);
    made_item->setParent(this);
    made_item->setParentItem(holder);
    item_ = made_item;
    component_->completeCreate();
    emit item_changed();
}

// The item leaves the holder at once and is deleted when the event loop turns: a binding or
// handler that is running may still hold it.
void ConditionalPart::drop() {
    if (item_ == nullptr) return;
    QQuickItem* gone = item_;
    item_ = nullptr;
    gone->setParentItem(nullptr);
    gone->deleteLater();
    emit item_changed();
}

}  // namespace ostrel
