#include "ui/map_image_item.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

namespace ostrel {
namespace {

QImage solid(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGBA8888_Premultiplied);
    image.fill(colour);
    return image;
}

TEST(MapImageItem, ShowsItsImageStretchedAndFollowsChanges) {
    register_map_image_item();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Ostrel 1.0
        Window {
            width: 80; height: 40; color: "black"
            MapImage { objectName: "map"; x: 10; y: 5; width: 40; height: 20; smooth_scaling: false }
        })",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    ASSERT_NE(window, nullptr);
    auto* item = window->findChild<MapImageItem*>(QStringLiteral("map"));
    ASSERT_NE(item, nullptr);

    item->set_image(solid({4, 2}, Qt::red));
    window->show();
    QImage frame = window->grabWindow();
    EXPECT_EQ(frame.pixelColor(12, 7), QColor(Qt::red));
    EXPECT_EQ(frame.pixelColor(48, 23), QColor(Qt::red));
    EXPECT_EQ(frame.pixelColor(5, 5), QColor(Qt::black));
    EXPECT_EQ(frame.pixelColor(55, 30), QColor(Qt::black));

    item->set_image(solid({4, 2}, Qt::green));
    frame = window->grabWindow();
    EXPECT_EQ(frame.pixelColor(30, 15), QColor(Qt::green));

    item->set_image(QImage());
    frame = window->grabWindow();
    EXPECT_EQ(frame.pixelColor(30, 15), QColor(Qt::black));
}

}  // namespace
}  // namespace ostrel
