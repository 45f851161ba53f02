#include "worldmap/map_render_queue.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>
#include <vector>

#include "ui/main_window.h"
#include "worldmap/map_render_cache.h"

namespace ostrel {
namespace {

MapRenderRequest plain(MapRect view) { return {view, 400, 200, 1, false}; }

MapRenderRequest sharp(MapRect view) { return {view, 400, 200, 1, true}; }

// Runs the event loop until `done` holds or `ms` have passed.
bool wait_for(const std::function<bool()>& done, int ms = 10'000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

class MapRenderQueueTest : public testing::Test {
protected:
    void SetUp() override {
        map_render_cache().reset();
        QObject::connect(&window, &MainWindow::map_image_changed, [this] { published.push_back(window.map_image()); });
    }
    void TearDown() override { map_render_cache().reset(); }

    // The view's image as rendering it on the spot gives it.
    static QImage rendered_here(const MapRenderRequest& request) {
        MainWindow other;
        map_render_cache().reset();
        render_map_for_request(other, request);
        map_render_cache().reset();
        return other.map_image();
    }

    MainWindow window;
    std::vector<QImage> published;  // every image shown, in order
};

// An image is made off the call and shown whole when done: the image rendering on the spot
// gives. A request the render running serves makes nothing; of the requests waiting meanwhile
// only the latest is made. Once the queue is gone, nothing more reaches the window.
TEST_F(MapRenderQueueTest, ImagesArriveWholeAndOnlyTheLatestWaitingRequestIsMade) {
    const MapRect a{0.4f, 0.3f, 0.2f, 0.1f}, b{0.0f, 0.0f, 0.1f, 0.05f}, c{0.8f, 0.6f, 0.1f, 0.05f};
    const QImage a_here = rendered_here(plain(a)), b_here = rendered_here(plain(b)), c_here = rendered_here(plain(c));
    std::size_t shown = 0;
    {
        MapRenderQueue queue(window);
        queue.request(plain(a));
        EXPECT_TRUE(window.map_image().isNull()) << "not made within the call";
        queue.request(plain(a));  // served by the render running
        queue.request(plain(b));  // waits
        queue.request(plain(c));  // replaces b
        ASSERT_TRUE(wait_for([&] { return published.size() >= 2; }));
        EXPECT_EQ(published[0], a_here);
        EXPECT_EQ(published[1], c_here);
        EXPECT_NEAR(window.map_image_x(), 0.765f, 1e-5f);
        for (const QImage& image : published) EXPECT_NE(image, b_here);
        queue.request(plain(a));
        shown = published.size();
    }
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 300) QCoreApplication::processEvents();
    EXPECT_EQ(published.size(), shown);
}

// Once the view rests, its sharp image is begun before the map asks for it; asked for then, it
// is not made again. After a move the sharp image of the new view follows its plain one.
TEST_F(MapRenderQueueTest, TheSharpImageIsBegunOnceTheViewRests) {
    const MapRect a{0.4f, 0.3f, 0.2f, 0.1f}, far_away{0.0f, 0.0f, 0.05f, 0.025f};
    const QImage sharp_here = rendered_here(sharp(a));
    MapRenderQueue queue(window);
    queue.request(plain(a));
    ASSERT_TRUE(wait_for([&] { return map_render_cache() && map_render_cache()->sharp; }));
    EXPECT_EQ(window.map_image(), sharp_here);
    const std::size_t shown = published.size();
    queue.request(sharp(a));
    QCoreApplication::processEvents();
    EXPECT_EQ(published.size(), shown) << "already shown";

    queue.request(plain(far_away));
    ASSERT_TRUE(wait_for([&] { return window.map_image_x() < 0.1f && map_render_cache()->sharp; }));
    EXPECT_EQ(window.map_image(), rendered_here(sharp(far_away)));
}

}  // namespace
}  // namespace ostrel
