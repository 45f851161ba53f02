#include "ui/world_map_view.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// The canvas change handlers run after the change, once the event loop turns, and see only the
// latest size: a width and a height written together give one report per changed axis.
TEST(WorldMapView, CanvasChangeHandlersRunAfterTheChange) {
    WorldMapView view;
    QSignalSpy changed(&view, &WorldMapView::view_changed);
    QSignalSpy moved(&view, &WorldMapView::view_moved);
    view.start();
    view.set_canvas_width(300);
    view.set_canvas_width(900);
    view.set_canvas_height(400);
    EXPECT_EQ(changed.count(), 0) << "not inside the write";
    EXPECT_GE(moved.count(), 1) << "bindings on the view height follow at once";
    EXPECT_NEAR(view.view_height(), 1.151, 1e-3);
    QCoreApplication::processEvents();
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.last().at(4).toFloat(), 900.0f);
    EXPECT_EQ(changed.last().at(5).toFloat(), 400.0f);

    view.set_canvas_width(900);  // the same value: no handler runs
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 2);
}

// The first report comes from the layout wait; 70 ms after the last change the view settles
// once, then the zoom follows.
TEST(WorldMapView, SettlesOnceOnItsOwnTimer) {
    WorldMapView view;
    QSignalSpy changed(&view, &WorldMapView::view_changed);
    QSignalSpy settled(&view, &WorldMapView::view_settled);
    QSignalSpy zoom(&view, &WorldMapView::zoom_changed);
    view.set_canvas_width(720);
    view.set_canvas_height(278);
    view.start();
    ASSERT_TRUE(changed.wait(2'000));
    EXPECT_TRUE(view.laid_out());
    ASSERT_TRUE(zoom.wait(2'000));
    EXPECT_EQ(settled.count(), 1);
    EXPECT_EQ(zoom.first().at(0).toFloat(), 1.0f);
    EXPECT_FALSE(view.view_dirty());

    view.zoom_in();
    view.zoom_in();
    EXPECT_TRUE(view.view_dirty());
    ASSERT_TRUE(zoom.wait(2'000));
    EXPECT_EQ(settled.count(), 2);
    EXPECT_FLOAT_EQ(zoom.last().at(0).toFloat(), 1.0f / 0.390625f);
}

// Exit ids reach the hover state as text and come back unchanged, also beyond 2^53.
TEST(WorldMapView, HoverKeepsExitIdsExact) {
    WorldMapView view;
    QSignalSpy hover(&view, &WorldMapView::hover_changed);
    const QString big = QStringLiteral("9007199254740993");  // 2^53 + 1
    view.hover_entered(big, QStringLiteral("FRANCE · Paris"), QStringLiteral("paris-01"));
    EXPECT_EQ(view.hovered_exit_id(), big);
    view.hover_left(QStringLiteral("9007199254740992"));  // another exit's leave
    EXPECT_EQ(view.hovered_exit_id(), big);
    view.hover_left(big);
    EXPECT_EQ(view.hovered_exit_id(), QString());
    EXPECT_EQ(view.hovered_title(), QStringLiteral("FRANCE · Paris"));
    EXPECT_EQ(hover.count(), 2);

    view.hover_entered(QStringLiteral("12abc"), QStringLiteral("X"), QString());  // not an id
    EXPECT_EQ(view.hovered_title(), QStringLiteral("FRANCE · Paris"));
}

}  // namespace
}  // namespace ostrel
