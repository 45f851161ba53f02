#include "ui/window_textures.h"

#include <gtest/gtest.h>

#include <QQuickWindow>
#include <QTest>

#include "main/renderer.h"
#include "ui/round_dot_item.h"

namespace ostrel {
namespace {

// The drawings a window keeps are still there when it is shown again after being hidden: with
// the program's loop for the software scene graph a hidden window gives up its scene graph,
// while its items keep their nodes and the drawings those nodes show.
TEST(WindowTextures, DrawingsOutliveTheWindowBeingHiddenAndShownAgain) {
    select_renderer(false);  // before the first window: its render loop is made with it
    QQuickWindow window;
    window.setColor(Qt::black);
    window.resize(40, 40);
    RoundDot dot;
    dot.setParentItem(window.contentItem());  // after construction, so the dot sees its window
    dot.set_color(Qt::red);
    dot.setPosition(QPointF(10, 10));
    dot.setSize(QSizeF(20, 20));
    for (int shown = 1; shown <= 3; ++shown) {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window)) << "showing " << shown;
        const QImage frame = window.grabWindow();
        EXPECT_EQ(frame.pixelColor(20, 20), QColor(Qt::red)) << "showing " << shown;
        EXPECT_EQ(frame.pixelColor(2, 2), QColor(Qt::black)) << "showing " << shown;
        window.hide();
        // Lets the render thread rest after the hide: in Qt 6.4 it can wait for good when the
        // window goes while it is still busy with the hide.
        QTest::qWait(50);
    }
}

}  // namespace
}  // namespace ostrel
