#include "ui/marks_plane_item.h"

#include <QQuickWindow>
#include <QSGRendererInterface>

#include <algorithm>

#include "ui/assign.h"

namespace ostrel {
namespace {

// The clip reported to the scene graph: far beyond any canvas, so it cuts nothing off.
constexpr double UNBOUNDED = 1e7;
// Above every mark: the sets of node markers lie at z 1.
constexpr double COVER_Z = 1e9;

}  // namespace

MarksPlane::MarksPlane(QQuickItem* parent) : QQuickItem(parent), cover_(new RepaintCover(this)) {
    setFlag(ItemClipsChildrenToShape, true);
    cover_->setZ(COVER_Z);
}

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
    show_or_hide_later();
    emit placement_changed();
}

// One loop over the layers, rather than one signal connection each: a zoom moves a thousand.
void MarksPlane::place_layers() {
    for (MapNodeLayerBase* layer : layers_) layer->place();
    cover_->mark_changed();
}

QPointF MarksPlane::place_of(double world_x, double world_y) const {
    return {world_x * px_per_world_.width(), world_y * px_per_world_.height()};
}

bool MarksPlane::in_shown_area(QPointF place) const {
    return shown_area_.isEmpty() || shown_area_.contains(place + position());
}

void MarksPlane::show_or_hide(MapNodeLayerBase* layer) {
    const QPointF place = place_of(layer->world_x_, layer->world_y_);
    const bool shown = in_shown_area(place);
    if (shown) layer->setPosition(place);
    layer->set_shown(shown, hides_by_transparency());
}

bool MarksPlane::hides_by_transparency() const {
    const QQuickWindow* shown_on = window();
    return shown_on == nullptr || shown_on->rendererInterface()->graphicsApi() != QSGRendererInterface::Software;
}

// The view's values (scale, the plane's position, the area) change one after another; the
// decision waits for the last of them.
void MarksPlane::show_or_hide_later() { polish(); }

void MarksPlane::updatePolish() {
    for (MapNodeLayerBase* layer : layers_) show_or_hide(layer);
}

void MarksPlane::geometryChange(const QRectF& new_geometry, const QRectF& old_geometry) {
    QQuickItem::geometryChange(new_geometry, old_geometry);
    if (new_geometry.topLeft() != old_geometry.topLeft()) show_or_hide_later();
}

// Polishing needs a window; one that comes may find layers to hide.
void MarksPlane::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) show_or_hide_later();
}

void MarksPlane::set_shown_area(const QRectF& value) {
    if (!assign(shown_area_, value)) return;
    show_or_hide_later();
    emit placement_changed();
}

void MarksPlane::add_layer(MapNodeLayerBase* layer) {
    layer->leave_plane();
    layer->plane_ = this;
    layer->plane_slot_ = layers_.size();
    layers_.push_back(layer);
    show_or_hide(layer);
}

// The last layer takes the leaving one's slot.
void MarksPlane::remove_layer(MapNodeLayerBase* layer) {
    if (layer->plane_ != this) return;
    MapNodeLayerBase* last = layers_.back();
    layers_[layer->plane_slot_] = last;
    last->plane_slot_ = layer->plane_slot_;
    layers_.pop_back();
    layer->plane_ = nullptr;
}

void MarksPlane::set_touch_size(double value) {
    if (assign(touch_size_, value)) emit placement_changed();
}

void MarksPlane::read_places() const {
    places_valid_ = true;
    places_.clear();
    if (!nodes_) return;
    const QHash<int, QByteArray> roles = nodes_->roleNames();
    const int x_role = roles.key("world_x", -1);
    const int y_role = roles.key("world_y", -1);
    if (x_role < 0 || y_role < 0) return;
    const int rows = nodes_->rowCount();
    places_.reserve(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = nodes_->index(row, 0);
        places_.push_back({nodes_->data(index, x_role).toDouble(), nodes_->data(index, y_role).toDouble()});
    }
}

bool MarksPlane::contains(const QPointF& point) const {
    const double half = touch_size_ / 2;
    // Where the layers are placed, so that the areas match them to the bit.
    const auto on_touch_area = [&](double world_x, double world_y) {
        const QPointF offset = point - place_of(world_x, world_y);
        return offset.x() >= -half && offset.y() >= -half && offset.x() < half && offset.y() < half;
    };
    if (!nodes_) {
        return std::any_of(layers_.begin(), layers_.end(), [&](const MapNodeLayerBase* layer) {
            return on_touch_area(layer->world_x_, layer->world_y_);
        });
    }
    if (!places_valid_) read_places();
    return std::any_of(places_.begin(), places_.end(),
                       [&](const WorldPoint& place) { return on_touch_area(place.x, place.y); });
}

QRectF MarksPlane::clipRect() const { return QRectF(-UNBOUNDED, -UNBOUNDED, 2 * UNBOUNDED, 2 * UNBOUNDED); }

MapNodeLayerBase::MapNodeLayerBase(QQuickItem* parent) : QQuickItem(parent) {}

// QQuickItem's own destructor leaves the parent without telling this class.
MapNodeLayerBase::~MapNodeLayerBase() { leave_plane(); }

void MapNodeLayerBase::leave_plane() {
    if (plane_ != nullptr) plane_->remove_layer(this);
}

void MapNodeLayerBase::set_world_x(double value) {
    if (assign(world_x_, value)) world_position_set();
}

void MapNodeLayerBase::set_world_y(double value) {
    if (assign(world_y_, value)) world_position_set();
}

void MapNodeLayerBase::world_position_set() {
    if (plane_ != nullptr) plane_->show_or_hide(this);
    emit world_position_changed();
}

void MapNodeLayerBase::itemChange(ItemChange change, const ItemChangeData& value) {
    if (change == ItemParentHasChanged) {
        leave_plane();
        if (auto* plane = qobject_cast<MarksPlane*>(value.item)) plane->add_layer(this);
        else set_shown(true, false);
    }
    QQuickItem::itemChange(change, value);
}

void MapNodeLayerBase::place() {
    if (plane_ != nullptr && shown_) setPosition(plane_->place_of(world_x_, world_y_));
}

// Hidden by being parked far off the canvas (and transparent) rather than by `visible`: hiding
// one of a thousand siblings that way makes the scene graph rebuild their parent's whole list of
// children, while a parked item merely lies outside the frame. Parked, it is under no pointer.
void MapNodeLayerBase::set_shown(bool shown, bool transparent) {
    if (!assign(shown_, shown)) return;
    setOpacity(shown || !transparent ? 1.0 : 0.0);
    if (!shown) setPosition(QPointF(-MarksPlane::PARKED, -MarksPlane::PARKED));
}

}  // namespace ostrel
