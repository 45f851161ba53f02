/*
 * Keeps one world-map marker in step with its map, its row and the pointer. Property names are
 * looked up in the map's meta-object at run time, and their notify signals lead to follow_map,
 * which works out the current and pending flags. From there update_parts decides which conditional
 * parts exist, and place_parts gives those that do their kind, size and position. Nothing is
 * applied until componentComplete has found the parts. Hover changes and clicks travel the other
 * way, as calls by name on the map.
 */
#include "ui/map_node_layer_item.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QQmlInfo>

#include "ui/assign.h"
#include "ui/conditional_part.h"
#include "ui/node_kind_badge_item.h"

namespace ostrel {

bool current_exit_highlight_shown(bool is_current) { return is_current; }
bool map_node_marker_shown(bool is_pending) { return !is_pending; }
bool pending_node_marker_shown(bool is_pending) { return is_pending; }
// The dot marks a node with two or more, and gives way while the node is current: a count of 3
// shows it, a count of 1 or a current node does not.
bool cluster_dot_shown(int count, bool is_current) { return count >= 2 && !is_current; }

namespace {

// The map's properties a marker follows.
constexpr const char* MAP_INPUTS[] = {"current_exit_high", "current_exit_low", "pending_exit_high", "pending_exit_low",
                                      "busy"};

// The signature must be in Qt's normalized form. The map's signals are known only as QMetaMethod
// values, and connect then needs the receiving slot in that form too.
QMetaMethod own_method(const char* signature) {
    const QMetaObject& meta = MapNodeLayerItem::staticMetaObject;
    return meta.method(meta.indexOfMethod(signature));
}

}  // namespace

MapNodeLayerItem::MapNodeLayerItem(QQuickItem* parent) : MapNodeLayerBase(parent) {}

MapNodeLayerItem::~MapNodeLayerItem() = default;

void MapNodeLayerItem::set_map(QQuickItem* map) {
    if (map == map_) return;
    // Without this a replaced map that lives on would still run follow_map here.
    if (map_) disconnect(map_, nullptr, this, nullptr);
    map_ = map;
    if (map_) {
        static const QMetaMethod follow = own_method("follow_map()");
        const QMetaObject* meta = map_->metaObject();
        for (const char* name : MAP_INPUTS) {
            const int index = meta->indexOfProperty(name);
            if (index < 0) {
                qmlWarning(this) << "the map has no property " << name;
                continue;
            }
            connect(map_, meta->property(index).notifySignal(), this, follow);
        }
    }
    follow_map();
    emit map_changed();
}

void MapNodeLayerItem::set_exit_id(const QString& value) {
    if (assign(exit_id_, value)) emit row_changed();
}

// The halves arrive one at a time, so each setter compares again; the flags are settled once both
// are set. The text in exit_id_ takes no part in the comparison.
void MapNodeLayerItem::set_exit_id_high(int value) {
    if (!assign(exit_id_high_, value)) return;
    follow_map();
    emit row_changed();
}

void MapNodeLayerItem::set_exit_id_low(int value) {
    if (!assign(exit_id_low_, value)) return;
    follow_map();
    emit row_changed();
}

void MapNodeLayerItem::set_kind(int value) {
    if (!assign(kind_, value)) return;
    place_parts();
    emit row_changed();
}

void MapNodeLayerItem::set_count(int value) {
    if (!assign(count_, value)) return;
    update_parts();
    emit row_changed();
}

void MapNodeLayerItem::set_title(const QString& value) {
    if (assign(title_, value)) emit row_changed();
}

void MapNodeLayerItem::set_subtitle(const QString& value) {
    if (assign(subtitle_, value)) emit row_changed();
}

void MapNodeLayerItem::componentComplete() {
    MapNodeLayerBase::componentComplete();
    complete_ = true;
    find_parts();
    // A pointer already over the marker counts as seen, so track_hover does not report it, yet the
    // first placement uses the raised size.
    if (touch_ != nullptr) seen_hovered_ = hovered_ = touch_->property("containsMouse").toBool();
    follow_map();
    // Needed although follow_map can call it: with both flags still false follow_map returns
    // early, and the ordinary marker would never be activated.
    update_parts();
    place_parts();
}

void MapNodeLayerItem::find_parts() {
    for (QObject* child : children()) {
        if (auto* part = qobject_cast<ConditionalPart*>(child)) {
            const QString name = part->objectName();
            ConditionalPart** slot = name == u"current_exit_ring"     ? &ring_
                                     : name == u"map_node_marker"     ? &marker_
                                     : name == u"pending_node_marker" ? &pending_marker_
                                     : name == u"cluster_dot"         ? &cluster_dot_
                                                                      : nullptr;
            if (slot == nullptr) continue;
            *slot = part;
            // A part's item can appear after the last placement, so it is given its kind, size and
            // position when it changes.
            connect(part, &ConditionalPart::item_changed, this, &MapNodeLayerItem::place_parts);
        } else if (auto* item = qobject_cast<QQuickItem*>(child); item != nullptr && item->objectName() == u"map_node_touch") {
            touch_ = item;
        }
    }
    if (touch_ == nullptr) return;
    // The touch area is the same square whatever the marker's size.
    touch_->setPosition(QPointF(-NODE_TOUCH_SIZE / 2, -NODE_TOUCH_SIZE / 2));
    touch_->setSize(QSizeF(NODE_TOUCH_SIZE, NODE_TOUCH_SIZE));
    static const QMetaMethod follow_hover = own_method("follow_hover()");
    static const QMetaMethod click = own_method("click()");
    const QMetaObject* meta = touch_->metaObject();
    connect(touch_, meta->property(meta->indexOfProperty("containsMouse")).notifySignal(), this, follow_hover);
    connect(touch_, meta->method(meta->indexOfSignal("clicked(QQuickMouseEvent*)")), this, click);
}

// Compared as doubles because NaN, the map's value for no exit, equals no int, while each 32-bit
// int is exact in a double. Without a map nothing matches.
bool MapNodeLayerItem::map_number_is(const char* property, int value) const {
    return map_ && map_->property(property).toDouble() == value;
}

void MapNodeLayerItem::follow_map() {
    if (!complete_) return;
    // Both halves must match: exits with halves (1, 5) and (2, 5) share the low one but are
    // different.
    const bool current = map_number_is("current_exit_low", exit_id_low_) && map_number_is("current_exit_high", exit_id_high_);
    const bool pending = map_number_is("pending_exit_low", exit_id_low_) && map_number_is("pending_exit_high", exit_id_high_);
    // Done before the early return below, since busy can change while both flags stay the same.
    if (touch_ != nullptr) {
        const bool busy = map_ && map_->property("busy").toBool();
        touch_->setProperty("cursorShape", QVariant::fromValue(busy ? Qt::ArrowCursor : Qt::PointingHandCursor));
    }
    if (current == is_current_ && pending == is_pending_) return;
    // Taken before the flags change, as marker_size() reads them. Becoming current takes 15 to 20
    // and moves the parts; under the pointer it is 20 already and nothing moves.
    const double size = marker_size();
    is_current_ = current;
    is_pending_ = pending;
    update_parts();
    if (marker_size() != size) place_parts();
    emit state_changed();
}

void MapNodeLayerItem::update_parts() {
    if (!complete_) return;
    if (ring_ != nullptr) ring_->set_active(current_exit_highlight_shown(is_current_));
    if (marker_ != nullptr) marker_->set_active(map_node_marker_shown(is_pending_));
    if (pending_marker_ != nullptr) pending_marker_->set_active(pending_node_marker_shown(is_pending_));
    if (cluster_dot_ != nullptr) cluster_dot_->set_active(cluster_dot_shown(count_, is_current_));
}

// Every part is centred on the node's point; the dot sits at the marker's corner.
void MapNodeLayerItem::place_parts() {
    if (!complete_) return;
    const double size = marker_size();
    for (ConditionalPart* part : {marker_, pending_marker_}) {
        auto* badge = part != nullptr ? qobject_cast<NodeKindBadgeBase*>(part->item()) : nullptr;
        // An inactive part may have no item yet; it is skipped here.
        if (badge == nullptr) continue;
        badge->set_kind(kind_);
        badge->set_size(size);
        badge->setPosition(QPointF(-size / 2, -size / 2));
    }
    if (QQuickItem* dot = cluster_dot_ != nullptr ? cluster_dot_->item() : nullptr) {
        // At size 15 the dot lies at (5.5, -10.5), at size 20 at (8, -13).
        dot->setPosition(QPointF(cluster_dot_x(size), cluster_dot_y(size)));
        dot->setSize(QSizeF(CLUSTER_DOT_SIZE, CLUSTER_DOT_SIZE));
    }
}

// The size follows the pointer at once; the map hears of it on the next turn of the event loop.
void MapNodeLayerItem::follow_hover() {
    const bool hovered = touch_ != nullptr && touch_->property("containsMouse").toBool();
    if (hovered != hovered_) {
        hovered_ = hovered;
        place_parts();
        emit state_changed();
    }
    // One queued look serves all changes of a turn, so a pointer that enters and leaves within it
    // is not reported.
    if (hover_tracked_) return;
    hover_tracked_ = true;
    QMetaObject::invokeMethod(this, &MapNodeLayerItem::track_hover, Qt::QueuedConnection);
}

void MapNodeLayerItem::track_hover() {
    // Cleared first, so that a hover change during the calls below can queue another look.
    hover_tracked_ = false;
    const bool hovered = touch_ != nullptr && touch_->property("containsMouse").toBool();
    if (hovered == seen_hovered_ || !map_) return;
    seen_hovered_ = hovered;
    if (hovered) {
        QMetaObject::invokeMethod(map_, "hover_entered", Q_ARG(QVariant, exit_id_), Q_ARG(QVariant, title_),
                                  Q_ARG(QVariant, subtitle_), Q_ARG(QVariant, QVariant::fromValue<QObject*>(this)));
    } else {
        QMetaObject::invokeMethod(map_, "hover_left", Q_ARG(QVariant, exit_id_),
                                  Q_ARG(QVariant, QVariant::fromValue<QObject*>(this)));
    }
}

void MapNodeLayerItem::click() {
    if (!map_ || map_->property("busy").toBool()) return;
    // The pending flag is not set here; it follows when the map's pending exit changes.
    QMetaObject::invokeMethod(map_, "choose_exit", Q_ARG(QString, exit_id_));
}

}  // namespace ostrel
