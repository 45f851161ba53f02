#pragma once
// The world map's plane of marks: the route dots, the entry marker and the node markers, each a
// child placed by its own position. It moves with the view, so a pan moves the plane alone.
//
// Qt finds the item under the pointer (for every press, move, wheel step, hover and cursor
// update) by visiting every item of the window that takes input, which for a thousand markers
// is several thousand items per event, a few milliseconds each time. The plane lets that search
// pass it by: it reports itself as clipping (to a rectangle no drawing reaches, so nothing is
// cut off) and as containing only the points where a node marker's touch area lies, computed
// from the node model's positions kept here in one array. Elsewhere the search skips every
// marker; over a touch area it looks into the markers as before.
//
// MapNodeLayerBase is a node marker's root: a point that the plane it lies on places at its
// world position times the plane's scale, again whenever the scale changes. A zoom so moves a
// thousand markers in one loop here rather than through two thousand script bindings.
//
// Markers whose place lies outside the plane's shown area (the canvas and a margin) are hidden,
// parked far off the canvas (and transparent, with the GL renderer): zoomed in, most of a
// thousand markers are beyond the canvas, and a hidden one costs a zoom nothing, neither here
// nor on the render thread.
// Which markers are shown is decided once before each frame, after the view's values have all
// changed; a shown marker is always at its place, a hidden one is placed again when shown.

#include <QAbstractItemModel>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include "ui/map_node_geometry.h"
#include "ui/repaint_cover_item.h"

namespace ostrel {

class MapNodeLayerBase;

class MarksPlane : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // The node model the markers are made from (rows with roles world_x and world_y, world
    // fractions).
    // Without one, the touch areas are those of the node layers lying on the plane: the map
    // shows a new set of layers a little after its model changed (MapNodeLayers).
    Q_PROPERTY(QAbstractItemModel* nodes READ nodes WRITE set_nodes NOTIFY nodes_changed)
    // The plane's scale, px per world unit across and down: a marker lies at its world x and y
    // times these. One value, so that a zoom, which changes both, places the markers once.
    Q_PROPERTY(QSizeF px_per_world READ px_per_world WRITE set_px_per_world NOTIFY placement_changed)
    // The side of the square touch area centred on each marker's place: a marker's, unless set.
    Q_PROPERTY(double touch_size READ touch_size WRITE set_touch_size NOTIFY placement_changed)
    // Where node markers are shown, in the parent's coordinates: a layer whose place lies
    // outside it is hidden. An empty area shows every layer.
    Q_PROPERTY(QRectF shown_area READ shown_area WRITE set_shown_area NOTIFY placement_changed)

public:
    // Where hidden marks wait: beyond any canvas, inside the clip the plane reports.
    static constexpr double PARKED = 1e6;

    explicit MarksPlane(QQuickItem* parent = nullptr);
    ~MarksPlane() override;

    QAbstractItemModel* nodes() const { return nodes_; }
    void set_nodes(QAbstractItemModel* model);
    QSizeF px_per_world() const { return px_per_world_; }
    void set_px_per_world(const QSizeF& value);
    double touch_size() const { return touch_size_; }
    void set_touch_size(double value);
    QRectF shown_area() const { return shown_area_; }
    void set_shown_area(const QRectF& value);

    // Whether `point` (plane coordinates) lies on a marker's touch area; its left and top
    // edges are inside, its right and bottom ones not, as for any item.
    bool contains(const QPointF& point) const override;
    QRectF clipRect() const override;

    // The node layers shown on the plane, placed again whenever its scale changes: those lying
    // on it, and those of a set of layers that lies on it (MapNodeLayers) while that set is shown.
    // A layer added is placed, or hidden by its place, at once.
    void add_layer(MapNodeLayerBase* layer);
    void remove_layer(MapNodeLayerBase* layer);
    // Places, or hides by its place, a layer that is not shown yet, as adding it would: added
    // later on the same view, it is then already where it belongs.
    void place_aside(MapNodeLayerBase* layer) { show_or_hide(layer); }
    // The next frame repaints the whole canvas: a set of markers takes the place of another.
    void mark_all_changed() { cover_->mark_changed(); }
    // Whether hidden marks are made transparent as well as parked: the GL renderer passes a
    // transparent subtree by, while the software renderer gives it a node more and visits it all
    // the same; a parked mark lies outside every frame either draws.
    bool hides_by_transparency() const;

signals:
    void nodes_changed();
    void placement_changed();

protected:
    void geometryChange(const QRectF& new_geometry, const QRectF& old_geometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void updatePolish() override;

private:
    friend class MapNodeLayerBase;
    void place_layers();
    // The plane position of a world position, on the current scale.
    QPointF place_of(double world_x, double world_y) const;
    bool in_shown_area(QPointF place) const;
    // Shows or hides `layer` by its place, placing it when shown.
    void show_or_hide(MapNodeLayerBase* layer);
    // Decides again which layers are shown, before the next frame.
    void show_or_hide_later();

    struct WorldPoint {
        double x, y;
    };
    // Reads the nodes' positions again on the next search.
    void forget_places() { places_valid_ = false; }
    void read_places() const;

    QPointer<QAbstractItemModel> nodes_;
    QSizeF px_per_world_{0, 0};
    double touch_size_ = NODE_TOUCH_SIZE;
    QRectF shown_area_;
    mutable std::vector<WorldPoint> places_;
    mutable bool places_valid_ = false;
    std::vector<MapNodeLayerBase*> layers_;
    // In front of every mark: changed whenever the markers all move (repaint_cover_item.h).
    RepaintCover* cover_;
};

class MapNodeLayerBase : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // The node's world position, fractions of the world map's width and height.
    Q_PROPERTY(double world_x READ world_x WRITE set_world_x NOTIFY world_position_changed)
    Q_PROPERTY(double world_y READ world_y WRITE set_world_y NOTIFY world_position_changed)

public:
    explicit MapNodeLayerBase(QQuickItem* parent = nullptr);
    ~MapNodeLayerBase() override;

    double world_x() const { return world_x_; }
    void set_world_x(double value);
    double world_y() const { return world_y_; }
    void set_world_y(double value);

    // Hidden: parked far off the canvas, under no pointer, and transparent if so asked.
    void set_shown(bool shown, bool transparent);

signals:
    void world_position_changed();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    friend class MarksPlane;
    // Moves to the world position on the plane's current scale (stays where it is while not
    // on a plane or hidden by it).
    void place();
    void leave_plane();
    void world_position_set();

    MarksPlane* plane_ = nullptr;
    bool shown_ = true;  // not hidden by the plane
    std::size_t plane_slot_ = 0;  // where the plane keeps this layer
    double world_x_ = 0, world_y_ = 0;
};

}  // namespace ostrel
