#include "ui/marks_plane_item.h"

#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <memory>

namespace ostrel {
namespace {

constexpr int X_ROLE = Qt::UserRole + 1;
constexpr int Y_ROLE = Qt::UserRole + 2;

// A node model as the map's: rows with world_x and world_y in world fractions.
class Nodes : public QStandardItemModel {
public:
    Nodes() { setItemRoleNames({{X_ROLE, "world_x"}, {Y_ROLE, "world_y"}}); }
    void add(double x, double y) { appendRow(row(x, y)); }
    void move_to(int at, double x, double y) {
        item(at)->setData(x, X_ROLE);
        item(at)->setData(y, Y_ROLE);
    }
    static QStandardItem* row(double x, double y) {
        auto* item = new QStandardItem;
        item->setData(x, X_ROLE);
        item->setData(y, Y_ROLE);
        return item;
    }
};

// The plane holds exactly the points on a node's touch area, a square centred on the node's
// place (world position times the scale) with its left and top edges in and the others out,
// and follows every kind of change of the rows and of the scale.
TEST(MarksPlane, ContainsTheTouchAreasOfItsNodes) {
    Nodes nodes;
    nodes.add(0.25, 0.5);  // at (100, 100) on a 400 x 200 scale
    MarksPlane plane;
    plane.set_touch_size(28);
    plane.set_px_per_world(QSizeF(400, 200));
    EXPECT_FALSE(plane.contains(QPointF(100, 100))) << "no model yet";
    plane.set_nodes(&nodes);
    const struct {
        QPointF at;
        bool in;
    } cases[] = {
        {{100, 100}, true}, {{86, 86}, true},     {{113.9, 113.9}, true}, {{85.9, 100}, false},
        {{114, 100}, false}, {{100, 114}, false}, {{100, 85.9}, false},   {{300, 100}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(plane.contains(c.at), c.in) << c.at.x() << "," << c.at.y();

    plane.set_px_per_world(QSizeF(800, 400));  // zoomed: the node lies at (200, 200)
    EXPECT_FALSE(plane.contains(QPointF(100, 100)));
    EXPECT_TRUE(plane.contains(QPointF(200, 200)));
    nodes.move_to(0, 0.5, 0.5);  // data changed: (400, 200)
    EXPECT_TRUE(plane.contains(QPointF(400, 200)));
    EXPECT_FALSE(plane.contains(QPointF(200, 200)));
    nodes.add(0.1, 0.1);  // rows inserted: (80, 40)
    EXPECT_TRUE(plane.contains(QPointF(80, 40)));
    nodes.insertRow(0, Nodes::row(0.9, 0.9));  // rows inserted before the others: (720, 360)
    EXPECT_TRUE(plane.contains(QPointF(720, 360)));
    nodes.removeRow(1);  // rows removed: the node at (400, 200) goes
    EXPECT_FALSE(plane.contains(QPointF(400, 200)));
    EXPECT_TRUE(plane.contains(QPointF(80, 40)));
    nodes.clear();  // reset
    EXPECT_FALSE(plane.contains(QPointF(80, 40)));
    EXPECT_FALSE(plane.contains(QPointF(720, 360)));

    auto gone = std::make_unique<Nodes>();
    gone->add(0.5, 0.5);
    plane.set_nodes(gone.get());
    EXPECT_TRUE(plane.contains(QPointF(400, 200)));
    gone.reset();  // the model goes: so do its nodes
    EXPECT_FALSE(plane.contains(QPointF(400, 200)));
}

std::unique_ptr<MapNodeLayerBase> layer_at(QQuickItem* parent, double x, double y) {
    auto layer = std::make_unique<MapNodeLayerBase>();
    layer->set_world_x(x);
    layer->set_world_y(y);
    layer->setParentItem(parent);
    return layer;
}

// Layers on the plane lie at their world position times its scale from the moment they join
// it, and follow the scale and their own position; layers that leave it, by going elsewhere or
// away, are no longer touched; the plane may go before its layers.
TEST(MarksPlane, PlacesTheLayersOnIt) {
    auto plane = std::make_unique<MarksPlane>();
    plane->set_px_per_world(QSizeF(100, 50));
    auto a = layer_at(plane.get(), 0.5, 0.5);
    auto b = layer_at(plane.get(), 0.1, 0.2);
    auto c = layer_at(plane.get(), 0.3, 0.4);
    auto d = layer_at(plane.get(), 1.0, 1.0);
    EXPECT_EQ(a->position(), QPointF(50, 25));
    EXPECT_EQ(d->position(), QPointF(100, 50));

    b.reset();  // destroyed in the middle of the plane's list
    QQuickItem elsewhere;
    c->setParentItem(&elsewhere);
    plane->set_px_per_world(QSizeF(1000, 500));
    EXPECT_EQ(a->position(), QPointF(500, 250));
    EXPECT_EQ(d->position(), QPointF(1000, 500));
    EXPECT_EQ(c->position(), QPointF(30, 20)) << "left the plane: stays where it was";

    c->setParentItem(plane.get());
    EXPECT_EQ(c->position(), QPointF(300, 200)) << "joins at once";
    a->set_world_x(0.25);
    EXPECT_EQ(a->position(), QPointF(250, 250));
    d.reset();  // the last in the plane's list
    plane->set_px_per_world(QSizeF(10, 10));
    EXPECT_EQ(a->position(), QPointF(2.5, 5));
    EXPECT_EQ(c->position(), QPointF(3, 4));

    plane.reset();  // before its layers
    a->set_world_x(0.5);
    EXPECT_EQ(a->position(), QPointF(2.5, 5));
}

// The plane's decision, which the window runs before each frame, run here at once.
class PolishedPlane : public MarksPlane {
public:
    void before_frame() { updatePolish(); }
};

bool shown(const MapNodeLayerBase& layer) { return layer.opacity() == 1.0; }

// Layers whose place lies in the shown area (edges included) are shown at their place; the
// others are transparent and lie outside the area. A layer that joins or moves is decided at
// once; a change of the view (the plane's position, its scale, the area) is decided before the
// next frame, a scale change placing the shown layers at once. An empty area shows every layer.
TEST(MarksPlane, ShowsTheLayersInItsShownArea) {
    auto plane = std::make_unique<PolishedPlane>();
    plane->set_px_per_world(QSizeF(400, 200));
    plane->set_shown_area(QRectF(0, 0, 400, 200));
    auto in = layer_at(plane.get(), 0.5, 0.5);      // (200, 100)
    auto edge = layer_at(plane.get(), 1.0, 1.0);    // (400, 200): on the area's corner
    auto beyond = layer_at(plane.get(), 1.5, 0.5);  // (600, 100)
    EXPECT_TRUE(shown(*in));
    EXPECT_EQ(in->position(), QPointF(200, 100));
    EXPECT_TRUE(shown(*edge));
    EXPECT_EQ(edge->position(), QPointF(400, 200));
    EXPECT_FALSE(shown(*beyond)) << "decided as it joins";
    EXPECT_FALSE(plane->shown_area().contains(beyond->position()));

    plane->setPosition(QPointF(-300, 0));  // panned: 'beyond' lies at (300, 100) in the area
    EXPECT_TRUE(shown(*in)) << "decided before the next frame";
    plane->before_frame();
    EXPECT_FALSE(shown(*in));
    EXPECT_TRUE(shown(*edge)) << "(100, 200): on the area's bottom edge";
    EXPECT_TRUE(shown(*beyond));
    EXPECT_EQ(beyond->position(), QPointF(600, 100));

    plane->set_px_per_world(QSizeF(200, 100));  // zoomed out: the shown layer moves at once
    EXPECT_EQ(beyond->position(), QPointF(300, 50));
    EXPECT_FALSE(plane->shown_area().contains(in->position() + plane->position())) << "hidden: not placed";
    EXPECT_EQ(edge->position(), QPointF(200, 100));
    plane->before_frame();  // 'in' and 'edge' at -200 and -100 across: out; 'beyond' at 0, on the left edge
    EXPECT_FALSE(shown(*in));
    EXPECT_FALSE(shown(*edge));
    EXPECT_TRUE(shown(*beyond));

    in->set_world_x(2.0);  // moves to (400, 50), (100, 50) on the area: decided at once
    EXPECT_TRUE(shown(*in));
    EXPECT_EQ(in->position(), QPointF(400, 50));

    plane->set_shown_area(QRectF());  // no area: everything is shown at its place
    plane->before_frame();
    EXPECT_TRUE(shown(*edge));
    EXPECT_EQ(edge->position(), QPointF(200, 100));

    QQuickItem elsewhere;  // a layer hidden by the plane is shown again when it leaves it
    plane->set_shown_area(QRectF(0, 0, 1, 1));
    plane->before_frame();
    ASSERT_FALSE(shown(*edge));
    edge->setParentItem(&elsewhere);
    EXPECT_TRUE(shown(*edge));
}

}  // namespace
}  // namespace ostrel
