/*
 * Loads a small QML window whose MapImage is bound to the facade's map_image, then swaps the image
 * from C++ and compares pixels of the grabbed window, so binding, repainting and stretching are
 * tested together.
 */
#include "ui/map_image_item.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

#include "ui/main_window.h"
#include "ui/window_host.h"

namespace ostrel {
namespace {

QImage solid(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGBA8888_Premultiplied);
    image.fill(colour);
    return image;
}

TEST(MapImageItem, ShowsTheMapImageOfTheWindowStretchedAndFollowsIt) {
    MainWindow facade;
    // Has to come before the component is created, because its binding reads the MainWindow
    // singleton.
    MainWindow::set_qml_instance(&facade);
    QQmlEngine engine;
    engine.addImportPath(QString::fromLatin1(QML_IMPORT_ROOT));
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Ostrel.Ui
        Window {
            width: 80; height: 40; color: "black"
            MapImage { x: 10; y: 5; width: 40; height: 20; image: MainWindow.map_image }
        })",
                      QUrl());
    // Declared after the facade and the engine, so the window is destroyed before both.
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    ASSERT_NE(window, nullptr);
    window->show();

    EXPECT_EQ(window->grabWindow().pixelColor(30, 15), QColor(Qt::black)) << "no image yet";

    facade.set_map_image(solid({4, 2}, Qt::red));
    QImage frame = window->grabWindow();
    // The item covers x 10 to 49 and y 5 to 24. Both points lie one pixel inside opposite corners;
    // unstretched, the 4 by 2 image would reach only x 13.
    EXPECT_EQ(frame.pixelColor(11, 6), QColor(Qt::red));
    EXPECT_EQ(frame.pixelColor(48, 23), QColor(Qt::red));
    EXPECT_EQ(frame.pixelColor(5, 5), QColor(Qt::black));
    EXPECT_EQ(frame.pixelColor(55, 30), QColor(Qt::black));

    facade.set_map_image(solid({4, 2}, Qt::green));
    EXPECT_EQ(window->grabWindow().pixelColor(30, 15), QColor(Qt::green));

    // A null image must clear the item, not leave the last picture standing.
    facade.set_map_image(QImage());
    EXPECT_EQ(window->grabWindow().pixelColor(30, 15), QColor(Qt::black));
}

}  // namespace
}  // namespace ostrel
