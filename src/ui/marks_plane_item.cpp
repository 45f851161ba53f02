#include "ui/marks_plane_item.h"

#include <QQmlEngine>

#include "ui/assign.h"

namespace ostrel {
namespace {

// The clip reported to the scene graph: far beyond any canvas, so it cuts nothing off.
constexpr double UNBOUNDED = 1e7;

}  // namespace

MarksPlane::MarksPlane(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemClipsChildrenToShape, true); }

MarksPlane::~MarksPlane() {
    for (MapNodeLayerBase* layer : layers_) layer->plane_ = nullptr;
}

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
        connect(nodes_, &QObject::destroyed, this, &MarksPlane::forget_places);
    }
    forget_places();
    emit nodes_changed();
}

void MarksPlane::set_px_per_world(const QSizeF& value) {
    if (!assign(px_per_world_, value)) return;
    place_layers();
    emit placement_changed();
}

// One loop over the layers, rather than one signal connection each: a zoom moves a thousand.
void MarksPlane::place_layers() {
    for (MapNodeLayerBase* layer : layers_) layer->place();
}

void MarksPlane::add_layer(MapNodeLayerBase* layer) {
    layer->plane_slot_ = layers_.size();
    layers_.push_back(layer);
}

// The last layer takes the leaving one's slot.
void MarksPlane::remove_layer(MapNodeLayerBase* layer) {
    MapNodeLayerBase* last = layers_.back();
    layers_[layer->plane_slot_] = last;
    last->plane_slot_ = layer->plane_slot_;
    layers_.pop_back();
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
        const double dx = point.x() - place.x * px_per_world_.width();
        const double dy = point.y() - place.y * px_per_world_.height();
        if (dx >= -half && dy >= -half && dx < half && dy < half) return true;
    }
    return false;
}

QRectF MarksPlane::clipRect() const { return QRectF(-UNBOUNDED, -UNBOUNDED, 2 * UNBOUNDED, 2 * UNBOUNDED); }

MapNodeLayerBase::MapNodeLayerBase(QQuickItem* parent) : QQuickItem(parent) {}

// QQuickItem's own destructor leaves the parent without telling this class.
MapNodeLayerBase::~MapNodeLayerBase() { leave_plane(); }

void MapNodeLayerBase::leave_plane() {
    if (plane_ != nullptr) plane_->remove_layer(this);
    plane_ = nullptr;
}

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
        leave_plane();
        plane_ = qobject_cast<MarksPlane*>(value.item);
        if (plane_ != nullptr) plane_->add_layer(this);
        place();
    }
    QQuickItem::itemChange(change, value);
}

void MapNodeLayerBase::place() {
    if (plane_ == nullptr) return;
    const QSizeF scale = plane_->px_per_world();
    setPosition(QPointF(world_x_ * scale.width(), world_y_ * scale.height()));
}

void register_marks_plane() {
    qmlRegisterType<MarksPlane>("Ostrel", 1, 0, "MarksPlane");
    qmlRegisterType<MapNodeLayerBase>("Ostrel", 1, 0, "MapNodeLayerBase");
}

}  // namespace ostrel
