#include "ui/map_node_layers.h"

#include <QElapsedTimer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlInfo>

#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "ui/record_list_model.h"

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

// Finds an unused entry of `layers` whose row equals `row`, marks it used and returns its index.
std::optional<std::size_t> take_equal(const std::unordered_multimap<std::size_t, std::size_t>& by_hash,
                                      const auto& layers, std::vector<bool>& used, const auto& row) {
    const auto [first, last] = by_hash.equal_range(row.hash);
    for (auto it = first; it != last; ++it) {
        if (!used[it->second] && layers[it->second].row == row) {
            used[it->second] = true;
            return it->second;
        }
    }
    return std::nullopt;
}

std::unordered_multimap<std::size_t, std::size_t> index_by_hash(const auto& layers) {
    std::unordered_multimap<std::size_t, std::size_t> by_hash;
    by_hash.reserve(layers.size());
    for (std::size_t i = 0; i < layers.size(); ++i) by_hash.emplace(layers[i].row.hash, i);
    return by_hash;
}

}  // namespace

MapNodeLayers::MapNodeLayers(QQuickItem* parent) : QQuickItem(parent) {
    turn_.setSingleShot(true);
    turn_.setInterval(0);
    connect(&turn_, &QTimer::timeout, this, &MapNodeLayers::next_turn);
}

// The layers are children of this object and go with it.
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
    if (index < 0 || static_cast<std::size_t>(index) >= shown_.size()) return nullptr;
    return shown_[static_cast<std::size_t>(index)].item;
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
    // Layers made aside for the rows planned before are spares again; the plan below takes
    // back those whose rows are still wanted.
    for (std::size_t i = 0; i < ready_.size(); ++i) {
        if (ready_[i] != nullptr && ready_[i]->parentItem() == nullptr) spare_.push_back({rows_[i], ready_[i]});
    }
    rows_.clear();
    const int rows = model_ ? model_->rowCount() : 0;
    rows_.reserve(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) rows_.push_back(read_row(row));
    plan();
}

// Each row gets the layer shown for an equal row, else a spare made for an equal row, else it
// waits to be built; few waiting rows are built and shown at once.
void MapNodeLayers::plan() {
    const bool was_building = building();
    ready_.assign(rows_.size(), nullptr);
    to_build_.clear();
    const auto shown_by_hash = index_by_hash(shown_);
    const auto spare_by_hash = index_by_hash(spare_);
    std::vector<bool> shown_used(shown_.size()), spare_used(spare_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (const auto j = take_equal(shown_by_hash, shown_, shown_used, rows_[i])) {
            ready_[i] = shown_[*j].item;
        } else if (const auto k = take_equal(spare_by_hash, spare_, spare_used, rows_[i])) {
            ready_[i] = spare_[*k].item;
        } else {
            to_build_.push_back(i);
        }
    }
    std::size_t kept = 0;
    for (std::size_t k = 0; k < spare_.size(); ++k) {
        if (!spare_used[k]) spare_[kept++] = std::move(spare_[k]);
    }
    spare_.resize(kept);

    // Layers entering or leaving the plane cost about as much as rewriting their rows.
    std::size_t moves = to_build_.size() + static_cast<std::size_t>(std::count(shown_used.begin(), shown_used.end(), false));
    for (QQuickItem* item : ready_) {
        if (item != nullptr && item->parentItem() == nullptr) ++moves;
    }
    if (moves <= AT_ONCE) {
        while (!to_build_.empty()) {
            build_one(to_build_.back());
            to_build_.pop_back();
        }
        swap_pending_ = false;
        swap_in();
    } else {
        swap_pending_ = true;
        turn_.start();
    }
    if (building() != was_building) emit building_changed();
}

// A spare takes the row (re-evaluating its bindings) where one is left; else a layer is made.
void MapNodeLayers::build_one(std::size_t row) {
    if (!spare_.empty()) {
        const Layer spare = std::move(spare_.back());
        spare_.pop_back();
        give_row(spare.item, spare.row, rows_[row]);
        ready_[row] = spare.item;
        return;
    }
    ready_[row] = make_layer(rows_[row]);
}

void MapNodeLayers::build_until(qint64 deadline_ns) {
    QElapsedTimer clock;
    clock.start();
    while (!to_build_.empty() && clock.nsecsElapsed() < deadline_ns) {
        build_one(to_build_.back());
        to_build_.pop_back();
    }
}

// The set is swapped in on a turn of its own, after the one that finished building it.
void MapNodeLayers::next_turn() {
    if (!to_build_.empty()) {
        build_until(static_cast<qint64>(TURN_MS) * 1'000'000);
        turn_.start();
        return;
    }
    if (swap_pending_) {
        swap_pending_ = false;
        swap_in();
        emit building_changed();
        return;
    }
    delete_spares(DELETED_PER_TURN);
}

// Every row has its layer: the new set replaces the old one within this call, so no frame
// shows a part of it. The layers no row keeps leave the plane and become spares.
void MapNodeLayers::swap_in() {
    QQuickItem* plane = parentItem();
    const std::unordered_set<QQuickItem*> kept(ready_.begin(), ready_.end());
    for (Layer& layer : shown_) {
        if (layer.item == nullptr || kept.count(layer.item) != 0) continue;
        layer.item->setParentItem(nullptr);
        spare_.push_back(std::move(layer));
    }
    std::vector<Layer> next;
    next.reserve(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        QQuickItem* item = ready_[i];
        if (item != nullptr) {
            // Stacked by row above the other marks on the plane (route dots, entry marker).
            item->setZ(static_cast<qreal>(i + 1));
            if (item->parentItem() != plane) item->setParentItem(plane);
        }
        next.push_back({rows_[i], item});
    }
    ready_.clear();
    const bool count_differs = next.size() != shown_.size();
    shown_ = std::move(next);
    if (count_differs) emit count_changed();
    if (spare_.size() > SPARE_KEPT) turn_.start();
}

void MapNodeLayers::delete_spares(std::size_t count) {
    while (count-- > 0 && spare_.size() > SPARE_KEPT) {
        spare_.back().item->deleteLater();
        spare_.pop_back();
    }
    if (spare_.size() > SPARE_KEPT) turn_.start();
}

QQuickItem* MapNodeLayers::make_layer(const Row& row) {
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
    item->setParent(this);
    delegate_->completeCreate();
    return item;
}

void MapNodeLayers::drop_all() {
    for (std::size_t i = 0; i < ready_.size(); ++i) {
        if (ready_[i] != nullptr && ready_[i]->parentItem() == nullptr) spare_.push_back({rows_[i], ready_[i]});
    }
    for (Layer& layer : shown_) {
        if (layer.item != nullptr) spare_.push_back(std::move(layer));
    }
    for (Layer& layer : spare_) {
        layer.item->setParentItem(nullptr);
        layer.item->deleteLater();
    }
    spare_.clear();
    shown_.clear();
    ready_.clear();
    to_build_.clear();
    swap_pending_ = false;
    rows_.clear();
}

}  // namespace ostrel
