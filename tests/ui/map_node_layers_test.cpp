#include "ui/map_node_layers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "ui/main_window.h"
#include "ui/marks_plane_item.h"
#include "ui/window_host.h"

namespace ostrel {
namespace {

// A plane of marks holding the layers of a node model as the map's does, with layers that take
// only their exit id and their place.
constexpr char PLANE[] = R"(
import QtQuick
import Ostrel.Ui
MarksPlane {
    px_per_world: Qt.size(1000, 1000)
    touch_size: 20
    MapNodeLayers {
        objectName: "layers"
        delegate: MapNodeLayerBase {
            required property string exit_id
        }
    }
})";

MapNodeItem node(int id, float x) {
    MapNodeItem n;
    n.exit_id = id;
    n.title = QStringLiteral("T%1").arg(id);
    n.subtitle = QStringLiteral("s");
    n.count = 1;
    n.x = x;
    n.y = 0.5f;
    return n;
}

std::vector<MapNodeItem> nodes(int first_id, int count) {
    std::vector<MapNodeItem> rows;
    for (int i = 0; i < count; ++i) rows.push_back(node(first_id + i, static_cast<float>(i) / static_cast<float>(count)));
    return rows;
}

// Run on a plane in a window of the software renderer (a hidden layer is only parked) and on a
// plane in no window (it is made transparent too, as with the GL renderer).
class MapNodeLayersTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // The facade links in the module's type registration; no singleton is needed here.
        MainWindow::set_qml_instance(nullptr);
        engine.addImportPath(QString::fromLatin1(QML_IMPORT_ROOT));
        QQmlComponent component(&engine);
        component.setData(PLANE, QUrl());
        plane.reset(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_TRUE(plane) << component.errorString().toStdString();
        if (GetParam()) {
            window = std::make_unique<QQuickWindow>();
            ASSERT_EQ(window->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
            plane->setParentItem(window->contentItem());
        }
        layers = plane->findChild<MapNodeLayers*>(QStringLiteral("layers"));
        ASSERT_NE(layers, nullptr);
        layers->set_model(&model);
    }

    // The ids of the layers shown, in row order.
    std::vector<qint64> shown_ids() const {
        std::vector<qint64> ids;
        for (int i = 0; i < layers->count(); ++i) {
            ids.push_back(layers->itemAt(i)->property("exit_id").toString().toLongLong());
        }
        return ids;
    }

    static std::vector<qint64> ids_of(const std::vector<MapNodeItem>& rows) {
        std::vector<qint64> ids;
        for (const MapNodeItem& r : rows) ids.push_back(r.exit_id);
        return ids;
    }

    // The node layers shown on the plane, in any order: those lying, opaque and not parked, in
    // an opaque item at the plane's origin.
    std::set<QQuickItem*> on_plane() const {
        const auto shown = [](const QQuickItem* item) { return item->opacity() > 0 && item->x() > -MarksPlane::PARKED / 2; };
        std::set<QQuickItem*> items;
        for (QQuickItem* set : plane->childItems()) {
            if (!shown(set)) continue;
            for (QQuickItem* child : set->childItems()) {
                if (qobject_cast<MapNodeLayerBase*>(child) != nullptr && shown(child)) items.insert(child);
            }
        }
        return items;
    }

    // Whether the plane takes the pointer at a node's place.
    bool touchable(const MapNodeItem& n) const {
        return plane->contains(QPointF(n.x * 1000.0, n.y * 1000.0));
    }

    void finish_building() {
        QElapsedTimer clock;
        clock.start();
        while (layers->building() && clock.elapsed() < 10'000) QCoreApplication::processEvents();
        ASSERT_FALSE(layers->building());
    }

    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> plane;
    MapNodeLayers* layers = nullptr;
    MapNodesModel model;
};

// A few changed rows take effect within the change, as a Repeater's delegates would: one layer
// per row, in row order, stacked so that later rows lie above earlier ones.
TEST_P(MapNodeLayersTest, FewChangesAreShownAtOnce) {
    const auto rows = nodes(1, 4);
    model.set_rows(rows);
    EXPECT_FALSE(layers->building());
    EXPECT_EQ(shown_ids(), ids_of(rows));
    EXPECT_EQ(on_plane().size(), 4u);
    for (int i = 1; i < layers->count(); ++i) EXPECT_GT(layers->itemAt(i)->z(), layers->itemAt(i - 1)->z());
    EXPECT_GT(layers->itemAt(0)->z(), 0) << "above the route dots and the entry marker";
    EXPECT_EQ(layers->itemAt(2)->position(), QPointF(500, 500));
    model.set_rows({});
    EXPECT_EQ(layers->count(), 0);
    EXPECT_TRUE(on_plane().empty());
}

// A change that needs many layers is built aside while the old layers stay as they were, every
// one of them on the plane and nothing else, and only they under the pointer; then the new set
// replaces them in one step. A set shown before serves again as it is.
TEST_P(MapNodeLayersTest, ManyChangesAreShownWholeOnceBuilt) {
    const auto first = nodes(1, 300);
    model.set_rows(first);
    EXPECT_TRUE(layers->building());
    EXPECT_EQ(layers->count(), 0) << "nothing shown before the whole set exists";
    EXPECT_TRUE(on_plane().empty());
    finish_building();
    EXPECT_EQ(shown_ids(), ids_of(first));
    EXPECT_EQ(on_plane().size(), 300u);

    // The first 100 rows stay; 400 new ones follow them, on a line of their own.
    auto second = std::vector<MapNodeItem>(first.begin(), first.begin() + 100);
    for (MapNodeItem n : nodes(1000, 400)) {
        n.y = 0.25f;
        second.push_back(n);
    }
    const std::set<QQuickItem*> before = on_plane();
    model.set_rows(second);
    ASSERT_TRUE(layers->building());
    for (int turn = 0; layers->building() && turn < 10'000; ++turn) {
        QCoreApplication::processEvents();
        if (!layers->building()) break;
        ASSERT_EQ(shown_ids(), ids_of(first)) << "turn " << turn;
        ASSERT_EQ(on_plane(), before) << "turn " << turn;
        ASSERT_TRUE(touchable(first[150])) << "turn " << turn;
        ASSERT_FALSE(touchable(second[150])) << "turn " << turn;
    }
    finish_building();
    EXPECT_EQ(shown_ids(), ids_of(second));
    EXPECT_EQ(on_plane().size(), 500u);
    const auto sets = plane->childItems();
    EXPECT_EQ(std::ranges::count_if(sets, [](QQuickItem* set) { return !set->childItems().isEmpty(); }), 1)
        << "only the set shown lies on the plane";
    EXPECT_TRUE(touchable(second[150]));
    EXPECT_FALSE(touchable(first[150]));
    for (int i = 1; i < layers->count(); ++i) ASSERT_GT(layers->itemAt(i)->z(), layers->itemAt(i - 1)->z()) << i;
    EXPECT_EQ(layers->itemAt(150)->position(), QPointF(125, 250));

    const std::set<QQuickItem*> second_layers = on_plane();
    model.set_rows(first);
    EXPECT_TRUE(layers->building()) << "shown on a turn of its own";
    EXPECT_EQ(on_plane(), second_layers);
    finish_building();
    EXPECT_EQ(on_plane(), before);
    EXPECT_EQ(shown_ids(), ids_of(first));
}

// A change while a set is being built replaces the set aimed at: the layers end at the latest
// rows, whatever had been built for the rows before.
TEST_P(MapNodeLayersTest, AChangeWhileBuildingAimsAtTheLatestRows) {
    model.set_rows(nodes(1, 200));
    ASSERT_TRUE(layers->building());
    QCoreApplication::processEvents();
    const auto latest = nodes(500, 250);
    model.set_rows(latest);
    finish_building();
    EXPECT_EQ(shown_ids(), ids_of(latest));
    EXPECT_EQ(on_plane().size(), 250u);
    // Taking most layers away is as large a change: the old ones stay until the next turn.
    model.set_rows(nodes(500, 3));
    EXPECT_TRUE(layers->building());
    EXPECT_EQ(layers->count(), 250);
    finish_building();
    EXPECT_EQ(shown_ids(), (std::vector<qint64>{500, 501, 502}));
    EXPECT_EQ(on_plane().size(), 3u);
}

// Once as many sets as are kept exist, the one shown longest ago takes the rows of a later
// change: each of its layers is given the roles that differ from its last row's, and ends with
// the new row's values all the same.
TEST_P(MapNodeLayersTest, LeftOverLayersTakeTheRowsOfALaterChange) {
    model.set_rows(nodes(1, 200));
    finish_building();
    const std::set<QQuickItem*> first = on_plane();
    for (std::size_t set = 1; set < MapNodeLayers::SETS_KEPT; ++set) {
        model.set_rows(nodes(1000 * static_cast<int>(set), 200));
        finish_building();
        EXPECT_TRUE(std::ranges::none_of(on_plane(), [&](QQuickItem* layer) { return first.count(layer) != 0; }));
    }
    auto latest = nodes(20000, 200);
    latest[7].x = 0.875f;
    model.set_rows(latest);
    finish_building();
    EXPECT_EQ(on_plane(), first) << "the layers of the first rows, given the latest ones";
    EXPECT_EQ(shown_ids(), ids_of(latest));
    EXPECT_EQ(layers->itemAt(7)->position(), QPointF(875, 500));
    EXPECT_EQ(layers->itemAt(100)->position(), QPointF(500, 500));
}

INSTANTIATE_TEST_SUITE_P(Planes, MapNodeLayersTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "InAWindow" : "InNoWindow"; });

}  // namespace
}  // namespace ostrel
