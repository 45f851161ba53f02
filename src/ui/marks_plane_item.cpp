#include "ui/marks_plane_item.h"

#include <QQmlEngine>

#include "ui/assign.h"

namespace ostrel {
namespace {

// The clip reported to the scene graph: far beyond any canvas, so it cuts nothing off.
constexpr double UNBOUNDED = 1e7;

}  // namespace

MarksPlane::MarksPlane(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemClipsChildrenToShape, true); }

void MarksPlane::set_nodes(QAbstractItemModel* model) {
    if (model == nodes_) return;
    if (nodes_) disconnect(nodes_, nullptr, this, nullptr);
    nodes_ = model;
    if (nodes_) {
        // Any change of rows may move, add or drop a marker.
        connect(nodes_, &QAbstractItemModel::modelReset, this, &MarksPlane::forget_places);
        connect(nodes_, &QAbstractItemModel::layoutChanged, this, &MarksPlane::forget_places);
        connect(nodes_, &QAbstractItemModel::rowsInserted, this, &MarksPlane::forget_places);
        connect(nodes_, &QAbstractItemModel::rowsRemoved, this, &MarksPlane::forget_places);
        connect(nodes_, &QAbstractItemModel::rowsMoved, this, &MarksPlane::forget_places);
        connect(nodes_, &QAbstractItemModel::dataChanged, this, &MarksPlane::forget_places);
    }
    forget_places();
    emit nodes_changed();
}

void MarksPlane::set_px_per_world_x(double value) {
    if (assign(px_per_world_x_, value)) emit placement_changed();
}

void MarksPlane::set_px_per_world_y(double value) {
    if (assign(px_per_world_y_, value)) emit placement_changed();
}

void MarksPlane::set_touch_size(double value) {
    if (assign(touch_size_, value)) emit placement_changed();
}

void MarksPlane::read_places() const {
    places_valid_ = true;
    places_.clear();
    if (!nodes_) return;
    const QHash<int, QByteArray> roles = nodes_->roleNames();
    const int x_role = roles.key("x", -1);
    const int y_role = roles.key("y", -1);
    if (x_role < 0 || y_role < 0) return;
    const int rows = nodes_->rowCount();
    places_.reserve(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = nodes_->index(row, 0);
        places_.push_back({nodes_->data(index, x_role).toDouble(), nodes_->data(index, y_role).toDouble()});
    }
}

bool MarksPlane::contains(const QPointF& point) const {
    if (!places_valid_) read_places();
    const double half = touch_size_ / 2;
    for (const WorldPoint& place : places_) {
        // The product that places the markers (MapNodeLayerBase::place), to the same bit.
        const double dx = point.x() - place.x * px_per_world_x_;
        const double dy = point.y() - place.y * px_per_world_y_;
        if (dx >= -half && dy >= -half && dx < half && dy < half) return true;
    }
    return false;
}

QRectF MarksPlane::clipRect() const { return QRectF(-UNBOUNDED, -UNBOUNDED, 2 * UNBOUNDED, 2 * UNBOUNDED); }

MapNodeLayerBase::MapNodeLayerBase(QQuickItem* parent) : QQuickItem(parent) {}

void MapNodeLayerBase::set_world_x(double value) {
    if (!assign(world_x_, value)) return;
    place();
    emit world_position_changed();
}

void MapNodeLayerBase::set_world_y(double value) {
    if (!assign(world_y_, value)) return;
    place();
    emit world_position_changed();
}

void MapNodeLayerBase::itemChange(ItemChange change, const ItemChangeData& value) {
    if (change == ItemParentHasChanged) {
        if (plane_) disconnect(plane_, nullptr, this, nullptr);
        plane_ = qobject_cast<MarksPlane*>(value.item);
        if (plane_) connect(plane_, &MarksPlane::placement_changed, this, &MapNodeLayerBase::place);
        place();
    }
    QQuickItem::itemChange(change, value);
}

void MapNodeLayerBase::place() {
    if (!plane_) return;
    setPosition(QPointF(world_x_ * plane_->px_per_world_x(), world_y_ * plane_->px_per_world_y()));
}

void register_marks_plane() {
    qmlRegisterType<MarksPlane>("Ostrel", 1, 0, "MarksPlane");
    qmlRegisterType<MapNodeLayerBase>("Ostrel", 1, 0, "MapNodeLayerBase");
}

}  // namespace ostrel
