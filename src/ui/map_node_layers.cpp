#include "ui/map_node_layers.h"

#include <QElapsedTimer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlInfo>

#include <algorithm>
#include <functional>

#include "ui/marks_plane_item.h"
#include "ui/record_list_model.h"
#include "ui/repaint_cover_item.h"

namespace ostrel {
namespace {

std::size_t value_hash(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Double:
        return std::hash<double>{}(value.toDouble());
    case QMetaType::Float:
        return std::hash<float>{}(value.toFloat());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        return std::hash<qlonglong>{}(value.toLongLong());
    default:
        return qHash(value.toString());
    }
}

}  // namespace

MapNodeLayers::MapNodeLayers(QQuickItem* parent) : QQuickItem(parent) {
    turn_.setSingleShot(true);
    turn_.setInterval(0);
    connect(&turn_, &QTimer::timeout, this, &MapNodeLayers::next_turn);
}

// The sets' items are children of this object, their layers children of theirs: all go with it.
MapNodeLayers::~MapNodeLayers() = default;

void MapNodeLayers::set_model(QAbstractItemModel* model) {
    if (model == model_) return;
    if (model_) disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    if (model_) {
        if (auto* records = qobject_cast<RecordListModelBase*>(model_)) {
            // Our models tell when a change is complete: its rows are read once, then.
            connect(records, &RecordListModelBase::rows_set, this, &MapNodeLayers::rows_changed);
            connect(records, &QAbstractItemModel::modelReset, this, &MapNodeLayers::rows_changed);
        } else {
            connect(model_, &QAbstractItemModel::modelReset, this, &MapNodeLayers::rows_changed);
            connect(model_, &QAbstractItemModel::layoutChanged, this, &MapNodeLayers::rows_changed);
            connect(model_, &QAbstractItemModel::rowsInserted, this, &MapNodeLayers::rows_changed);
            connect(model_, &QAbstractItemModel::rowsRemoved, this, &MapNodeLayers::rows_changed);
            connect(model_, &QAbstractItemModel::rowsMoved, this, &MapNodeLayers::rows_changed);
            connect(model_, &QAbstractItemModel::dataChanged, this, &MapNodeLayers::rows_changed);
        }
        connect(model_, &QObject::destroyed, this, &MapNodeLayers::rows_changed);
    }
    read_roles();
    rows_changed();
    emit model_changed();
}

void MapNodeLayers::set_delegate(QQmlComponent* delegate) {
    if (delegate == delegate_) return;
    drop_all();
    roles_taken_.clear();
    delegate_ = delegate;
    rows_changed();
    emit delegate_changed();
}

QQuickItem* MapNodeLayers::itemAt(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return shown_->layers[static_cast<std::size_t>(index)].item;
}

void MapNodeLayers::componentComplete() {
    QQuickItem::componentComplete();
    complete_ = true;
    rows_changed();
}

void MapNodeLayers::read_roles() {
    role_ids_.clear();
    role_names_.clear();
    roles_taken_.clear();
    if (!model_) return;
    const QHash<int, QByteArray> names = model_->roleNames();
    for (auto it = names.begin(); it != names.end(); ++it) role_ids_.push_back(it.key());
    std::sort(role_ids_.begin(), role_ids_.end());
    for (const int id : role_ids_) role_names_.push_back(names.value(id));
}

MapNodeLayers::Row MapNodeLayers::read_row(int row) const {
    Row read;
    read.values.reserve(role_ids_.size());
    const QModelIndex index = model_->index(row, 0);
    for (const int role : role_ids_) {
        read.values.push_back(model_->data(index, role));
        read.hash = read.hash * 31 + value_hash(read.values.back());
    }
    return read;
}

// Every layer comes from the one delegate, so the first one asked answers for all.
const std::vector<bool>& MapNodeLayers::roles_taken_by(const QObject* layer) {
    if (roles_taken_.size() != role_names_.size()) {
        roles_taken_.clear();
        for (const QByteArray& name : role_names_) {
            roles_taken_.push_back(layer->metaObject()->indexOfProperty(name.constData()) >= 0);
        }
    }
    return roles_taken_;
}

// Only the roles whose values differ are set, so only the bindings that read them run again.
void MapNodeLayers::give_row(QQuickItem* item, const Row& before, const Row& row) {
    const std::vector<bool>& taken = roles_taken_by(item);
    const bool same_roles = before.values.size() == row.values.size();
    for (std::size_t i = 0; i < taken.size() && i < row.values.size(); ++i) {
        if (taken[i] && (!same_roles || before.values[i] != row.values[i])) {
            item->setProperty(role_names_[i].constData(), row.values[i]);
        }
    }
}

void MapNodeLayers::rows_changed() {
    if (!complete_) return;
    rows_.clear();
    const int rows = model_ ? model_->rowCount() : 0;
    rows_.reserve(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) rows_.push_back(read_row(row));
    plan();
}

// Few changes are made in the set shown; more are built in a hidden set and shown later.
void MapNodeLayers::plan() {
    const bool was_building = building();
    const int count_before = count();
    next_slot_ = 0;
    if ((shown_ != nullptr ? changes_needed(*shown_) : rows_.size()) <= AT_ONCE) {
        if (shown_ == nullptr) {
            shown_ = new_set();
            show_set(*shown_, true);
        }
        building_ = nullptr;
        swap_pending_ = false;
        build(*shown_, -1);
    } else {
        building_ = set_to_build();
        built_ = changes_needed(*building_) == 0;
        swap_pending_ = true;
        turn_.start();
    }
    if (count() != count_before) emit count_changed();
    if (building() != was_building) emit building_changed();
}

std::size_t MapNodeLayers::changes_needed(const Set& set) const {
    std::size_t changes = set.used > rows_.size() ? set.used - rows_.size() : 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (i >= set.used || !(set.layers[i].row == rows_[i])) ++changes;
    }
    return changes;
}

MapNodeLayers::Set* MapNodeLayers::set_to_build() {
    for (const auto& set : sets_) {
        if (set.get() != shown_ && changes_needed(*set) == 0) return set.get();
    }
    if (building_ != nullptr) return building_;
    if (sets_.size() < SETS_KEPT) return new_set();
    Set* oldest = nullptr;
    for (const auto& set : sets_) {
        if (set.get() != shown_ && (oldest == nullptr || set->shown_at < oldest->shown_at)) oldest = set.get();
    }
    return oldest;
}

// A hidden set: its item lies on the plane, above the route and the entry marker, once shown.
MapNodeLayers::Set* MapNodeLayers::new_set() {
    auto set = std::make_unique<Set>();
    set->holder = new QQuickItem();
    set->holder->setParent(this);
    set->holder->setObjectName(QStringLiteral("map_node_set"));
    set->holder->setZ(1);
    // Below the layers (z 1 and up), so that it leaves the scene first (repaint_cover_item.h).
    new RepaintCover(set->holder);
    sets_.push_back(std::move(set));
    return sets_.back().get();
}

// A hidden set's layers are then placed on the plane's current view, so that showing the set
// moves none of them (unless the view changed since).
bool MapNodeLayers::build(Set& set, qint64 deadline_ns) {
    QElapsedTimer clock;
    clock.start();
    const std::size_t end = std::max(rows_.size(), set.used);
    MarksPlane* const plane = marks_plane();
    const std::size_t placed_end = &set != shown_ && plane != nullptr ? end + rows_.size() : end;
    for (; next_slot_ < placed_end; ++next_slot_) {
        if (deadline_ns >= 0 && clock.nsecsElapsed() >= deadline_ns) return false;
        if (next_slot_ < rows_.size()) fill_slot(set, next_slot_);
        else if (next_slot_ < end) show_layer(set, next_slot_, false);
        else if (auto* layer = qobject_cast<MapNodeLayerBase*>(set.layers[next_slot_ - end].item)) plane->place_aside(layer);
    }
    set.used = rows_.size();
    return true;
}

// The slot takes its row: a layer is made for it, or the one there is given the roles that
// differ, and shown if it was hidden.
void MapNodeLayers::fill_slot(Set& set, std::size_t slot) {
    if (slot == set.layers.size()) {
        set.layers.push_back({rows_[slot], make_layer(rows_[slot], set.holder, slot)});
    } else if (!(set.layers[slot].row == rows_[slot])) {
        if (set.layers[slot].item != nullptr) give_row(set.layers[slot].item, set.layers[slot].row, rows_[slot]);
        set.layers[slot].row = rows_[slot];
    }
    if (slot >= set.used) {
        set.used = slot + 1;
        show_layer(set, slot, true);
    }
}

// A layer of the set shown is shown or hidden on the plane too, which places it.
void MapNodeLayers::show_layer(Set& set, std::size_t slot, bool shown) {
    auto* layer = qobject_cast<MapNodeLayerBase*>(set.layers[slot].item);
    if (layer == nullptr) return;
    MarksPlane* const plane = marks_plane();
    if (&set == shown_ && plane != nullptr) {
        if (shown) plane->add_layer(layer);
        else plane->remove_layer(layer);
    }
    if (!shown) layer->set_shown(false, plane == nullptr || plane->hides_by_transparency());
    else if (&set != shown_ || plane == nullptr) layer->set_shown(true, false);
}

MarksPlane* MapNodeLayers::marks_plane() const { return qobject_cast<MarksPlane*>(parentItem()); }

// A hidden set lies off the window: the scene graph has no node of it, nothing draws it, no
// pointer or assistive technology finds it. The plane places and looks after the shown set's
// layers.
void MapNodeLayers::show_set(Set& set, bool shown) {
    set.holder->setParentItem(shown ? parentItem() : nullptr);
    MarksPlane* const plane = marks_plane();
    if (plane == nullptr) return;
    for (std::size_t slot = 0; slot < set.used; ++slot) {
        auto* layer = qobject_cast<MapNodeLayerBase*>(set.layers[slot].item);
        if (layer == nullptr) continue;
        if (shown) plane->add_layer(layer);
        else plane->remove_layer(layer);
    }
}

// The set is swapped in on a turn of its own, after the one that finished building it.
void MapNodeLayers::next_turn() {
    if (swap_pending_) {
        if (!built_) built_ = build(*building_, static_cast<qint64>(TURN_MS) * 1'000'000);
        else {
            swap_pending_ = false;
            swap_in();
            emit building_changed();
        }
        turn_.start();
        return;
    }
    delete_spares(DELETED_PER_TURN);
}

// Every row has its layer: the new set replaces the one shown within this call, so no frame
// shows a part of it.
void MapNodeLayers::swap_in() {
    const int count_before = count();
    if (shown_ != nullptr) show_set(*shown_, false);
    shown_ = building_;
    building_ = nullptr;
    show_set(*shown_, true);
    if (MarksPlane* const plane = marks_plane()) plane->mark_all_changed();
    shown_->shown_at = ++changes_shown_;
    if (count() != count_before) emit count_changed();
}

std::size_t MapNodeLayers::spare_layers() const {
    std::size_t spare = 0;
    for (const auto& set : sets_) {
        if (set.get() != shown_) spare += set->layers.size();
    }
    return spare;
}

// The set shown longest ago loses its last layers first; a set left without any goes.
void MapNodeLayers::delete_spares(std::size_t count) {
    while (count > 0 && spare_layers() > SPARE_KEPT) {
        auto oldest = sets_.end();
        for (auto it = sets_.begin(); it != sets_.end(); ++it) {
            if (it->get() == shown_ || it->get() == building_) continue;
            if (oldest == sets_.end() || (*it)->shown_at < (*oldest)->shown_at) oldest = it;
        }
        if (oldest == sets_.end()) return;
        Set& set = **oldest;
        for (; count > 0 && !set.layers.empty(); --count) {
            if (set.layers.back().item != nullptr) set.layers.back().item->deleteLater();
            set.layers.pop_back();
        }
        set.used = std::min(set.used, set.layers.size());
        if (set.layers.empty()) {
            set.holder->deleteLater();
            sets_.erase(oldest);
        }
    }
    if (spare_layers() > SPARE_KEPT) turn_.start();
}

QQuickItem* MapNodeLayers::make_layer(const Row& row, QQuickItem* holder, std::size_t slot) {
    if (!delegate_) return nullptr;
    // Made in the context the delegate was written in, so that its bindings see the map.
    QQmlContext* context = delegate_->creationContext();
    if (context == nullptr) context = qmlContext(this);
    QObject* made = delegate_->beginCreate(context);
    auto* item = qobject_cast<QQuickItem*>(made);
    if (item == nullptr) {
        if (made != nullptr) {
            delegate_->completeCreate();
            delete made;
        }
        qmlWarning(this) << "the delegate is not an item";
        return nullptr;
    }
    QVariantMap roles;
    const std::vector<bool>& taken = roles_taken_by(made);
    for (std::size_t i = 0; i < taken.size() && i < row.values.size(); ++i) {
        if (taken[i]) roles.insert(QString::fromUtf8(role_names_[i]), row.values[i]);
    }
    delegate_->setInitialProperties(made, roles);
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    item->setParent(holder);
    delegate_->completeCreate();
    // Stacked by row: later rows above earlier ones.
    item->setZ(static_cast<qreal>(slot + 1));
    item->setParentItem(holder);
    return item;
}

// The layers go with their sets' items.
void MapNodeLayers::drop_all() {
    if (shown_ != nullptr) show_set(*shown_, false);
    for (const auto& set : sets_) {
        set->holder->setParentItem(nullptr);
        set->holder->deleteLater();
    }
    sets_.clear();
    shown_ = nullptr;
    building_ = nullptr;
    swap_pending_ = false;
    built_ = false;
    rows_.clear();
}

}  // namespace ostrel
