/*
 * Drives WorldMapNavigation through canvas sizes, clicks, drags and wheel turns, on a clock that
 * moves only when a test says so. Input that moves the view gives a changed report at once and
 * starts a 70 ms countdown; when that runs out undisturbed, one settled report and one zoom value
 * follow. Start-up goes through a 40 ms layout wait first, so most tests pass that phase with
 * Map::laid_out and then look only at their own reports. Positions and sizes in a report are
 * fractions of the world, and many are compared exactly, so expected values must be rounded the
 * same way as the real ones.
 */
#include "map_view/map_navigation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace ostrel {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The whole-world report of a canvas: the height held as a float, the world centred when it fits.
MapViewReport whole_world(double width, double height) {
    // The height is rounded to float before y is derived from it, because reports are compared
    // with ==. For 900 x 400 the height is 1.151, taller than the world, so y becomes (1 - 1.151)
    // / 2 = -0.0755; for 900 x 300 it is 0.863 and y stays at 0, the top edge.
    const float h = static_cast<float>(height / width * MAP_ASPECT);
    const float y = h >= 1 ? static_cast<float>((1.0 - h) * 0.5) : 0.0f;
    return {0, y, 1, h, static_cast<float>(width), static_cast<float>(height)};
}

// A map with a hand-driven clock that records every report.
struct Map {
    MapMillis now = 0;
    std::vector<MapViewReport> changed;
    std::vector<MapViewReport> settled;
    std::vector<float> zooms;
    WorldMapNavigation nav{[this] { return now; },
                           {[this](const MapViewReport& r) { changed.push_back(r); },
                            [this](const MapViewReport& r) { settled.push_back(r); },
                            [this](float z) { zooms.push_back(z); }}};

    // Lets time pass, ticking every timer that comes due on the way, at its due time.
    void advance_to(MapMillis t) {
        while (auto due = nav.next_timer_due()) {
            if (*due > t) break;
            now = *due;
            nav.run_due_timers();
        }
        now = t;
    }

    // Created, sized by the layout, started, and past its first settled report.
    static void laid_out(Map& m, double width, double height) {
        m.nav.set_canvas_size(width, height);
        m.nav.start();
        m.advance_to(200);
        m.changed.clear();
        m.settled.clear();
        m.zooms.clear();
    }

    const MapViewState& view() const { return nav.state(); }
};

TEST(MapNavigation, FirstReportShowsTheWholeWorldCentredWhenItFits) {
    struct Case {
        double width, height;
        MapViewReport first;
    } cases[] = {
        {900, 400, whole_world(900, 400)},
        {900, 300, whole_world(900, 300)},
        {720, 278, {0, 0, 1, 1, 720, 278}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        Map m;
        m.nav.set_canvas_size(c.width, c.height);
        m.nav.start();
        // One millisecond before and then exactly at the due time: together the two checks pin the
        // 40 ms wait, and 109 and 110 below do the same for the 70 ms countdown that starts at the
        // first report.
        m.advance_to(39);
        EXPECT_TRUE(m.changed.empty()) << "nothing before the first layout wait tick";
        m.advance_to(40);
        ASSERT_EQ(m.changed.size(), 1u);
        EXPECT_EQ(m.changed[0], c.first);
        EXPECT_TRUE(m.nav.laid_out());
        m.advance_to(109);
        EXPECT_TRUE(m.settled.empty());
        m.advance_to(110);
        ASSERT_EQ(m.settled.size(), 1u);
        EXPECT_EQ(m.settled[0], c.first);
        EXPECT_EQ(m.zooms, std::vector<float>{1.0f});
        m.advance_to(10'000);
        EXPECT_EQ(m.changed.size(), 1u);
        EXPECT_EQ(m.settled.size(), 1u);
        EXPECT_FALSE(m.nav.next_timer_due()) << "both timers stopped";
    }
    // whole_world works out its values with a formula of its own, so these plain numbers check the
    // helper that the cases above rely on.
    const MapViewReport tall = whole_world(900, 400);
    EXPECT_NEAR(tall.y, -0.0755, 1e-4);
    EXPECT_NEAR(tall.height, 1.151, 1e-3);
    EXPECT_NEAR(whole_world(900, 300).height, 0.863, 1e-3);
}

TEST(MapNavigation, LayoutWaitTicksEvery40MsUntilTheCanvasIsWiderThanOnePixel) {
    Map m;
    m.nav.start();  // no size yet
    m.advance_to(40);
    m.nav.set_canvas_size(1, 300);  // 1 px is not enough
    m.advance_to(120);
    EXPECT_TRUE(m.changed.empty());
    EXPECT_FALSE(m.nav.laid_out());
    // The ticks at 40, 80 and 120 found no usable width, and each set the next one 40 ms later.
    // Setting a size does not move the tick, which is why the width that arrives after 120 is
    // reported only at 160.
    EXPECT_EQ(m.nav.next_timer_due(), MapMillis{160});

    m.nav.set_canvas_size(900, 300);  // the layout arrives between ticks
    m.advance_to(159);
    EXPECT_TRUE(m.changed.empty());
    m.advance_to(160);
    ASSERT_EQ(m.changed.size(), 1u);
    EXPECT_EQ(m.changed[0].pixel_width, 900.0f);
}

TEST(MapNavigation, ZoomButtonsStepByOnePointSixAndStopAtTheLimits) {
    Map m;
    Map::laid_out(m, 900, 400);
    // Each click divides the width by 1.6, which is the same as multiplying by 0.625. The eighth
    // gives 0.0233; the ninth would give 0.0146, below the limit, so it stops at MIN_VIEW_WIDTH.
    const float widths[] = {0.625f,         0.390625f,        0.244140625f,   0.152587890625f,  0.095367431640625f,
                            0.059604644775390625f, 0.037252902984619140625f, 0.023283064365386962890625f,
                            MIN_VIEW_WIDTH, MIN_VIEW_WIDTH};
    for (std::size_t i = 0; i < std::size(widths); ++i) {
        SCOPED_TRACE(i + 1);
        m.nav.zoom_in();
        EXPECT_FLOAT_EQ(m.view().view_width, widths[i]);
        ASSERT_EQ(m.changed.size(), i + 1) << "every click reports, also at the limit";
        EXPECT_EQ(m.changed.back().width, widths[i]);
    }
    EXPECT_EQ(m.changed[8], m.changed[9]) << "the tenth click leaves the view unchanged";
    m.advance_to(1'000);
    // All ten clicks fall on the same clock time, so they share one countdown and only the final
    // zoom is told: 1 / 0.02 = 50.
    EXPECT_EQ(m.zooms, std::vector<float>{50.0f});

    Map out;
    Map::laid_out(out, 900, 400);
    out.nav.zoom_out();
    EXPECT_EQ(out.view().view_width, 1.0f);
    EXPECT_EQ(out.view().view_x, 0.0f);
    ASSERT_EQ(out.changed.size(), 1u);
}

TEST(MapNavigation, ZoomButtonsZoomAboutTheCanvasCentre) {
    Map m;
    Map::laid_out(m, 720, 278);
    m.nav.world_map_zoom_at(0.5, 0.5, 0.5);  // centre (0.5, 0.5)
    m.nav.zoom_in();
    // The click takes the width from 0.5 to 0.3125, so x must move from 0.25 to 0.34375 for the
    // middle to stay at 0.5. Adding half the size back checks position and size together.
    EXPECT_FLOAT_EQ(m.view().view_x + m.view().view_width / 2, 0.5f);
    EXPECT_FLOAT_EQ(m.view().view_y + m.nav.view_height() / 2, 0.5f);
}

// Dragging right or down lowers x or y, since the world follows the pointer. The distances are far
// larger than the room there is: 500 px down on 900 x 400 would take y from -0.0755 to about
// -1.51, and the clamp holds it at -0.151.
TEST(MapNavigation, DragClampsAtTheEdges) {
    struct Case {
        double width, height;
        float zoom_width;
        double dx, dy;
        float want_x, want_y;
    } cases[] = {
        // Whole world on 900 x 400: only the empty band above and below lets it move.
        {900, 400, 1, 300, 0, 0, static_cast<float>((1 - 400.0 / 900.0 * MAP_ASPECT) / 2)},
        {900, 400, 1, 0, 500, 0, static_cast<float>(1 - 400.0 / 900.0 * MAP_ASPECT)},  // world at the bottom
        {900, 400, 1, 0, -500, 0, 0},                                                   // world at the top
        // Whole width on 900 x 300: y pans within [0, 0.137].
        {900, 300, 1, 0, -500, 0, static_cast<float>(1 - 300.0 / 900.0 * MAP_ASPECT)},
        {900, 300, 1, 0, 500, 0, 0},
        // Half the width: x stops at 0 and 0.5.
        {720, 278, 0.5f, 5000, 0, 0, 0.25f},
        {720, 278, 0.5f, -5000, 0, 0.5f, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " drag " << c.dx << ", " << c.dy);
        Map m;
        Map::laid_out(m, c.width, c.height);
        m.nav.world_map_zoom_at(c.zoom_width, 0.5, 0.5);
        m.nav.press(450, 150);
        m.nav.drag_to(450 + c.dx, 150 + c.dy);
        EXPECT_FLOAT_EQ(m.view().view_x, c.want_x);
        EXPECT_FLOAT_EQ(m.view().view_y, c.want_y);
        // The report must carry the clamped position, not the one the pointer asked for.
        EXPECT_EQ(m.changed.back().x, m.view().view_x);
    }
}

TEST(MapNavigation, DragKeepsTheGrabbedPointUnderThePointer) {
    Map m;
    Map::laid_out(m, 720, 278);
    m.nav.world_map_zoom_at(0.25, 0.5, 0.5);
    const float x0 = m.view().view_x;
    const float y0 = m.view().view_y;
    m.nav.press(300, 100);
    m.nav.drag_to(336, 86.1);  // 36 px = 0.0125 of the world across; 13.9 px = 0.0125 down
    m.nav.drag_to(372, 72.2);  // measured from the press, not from the last step
    // 72 px in total at a width of 0.25 is 72 / 720 * 0.25 = 0.025. If the second step were added
    // to the first while still measured from the press, the result would be 0.0375. The pointer
    // moves up, so y grows.
    EXPECT_FLOAT_EQ(m.view().view_x, x0 - 0.025f);
    EXPECT_FLOAT_EQ(m.view().view_y, y0 + 0.025f);
}

TEST(MapNavigation, TenDragStepsWithin70MsGiveOneSettledReportAndOneZoom) {
    Map m;
    Map::laid_out(m, 900, 400);
    m.nav.world_map_zoom_at(0.5, 0.5, 0.5);
    // Lets the zoom's own countdown run out, so that its settled report cannot be counted with
    // those of the drag.
    m.advance_to(1'000);
    m.changed.clear();
    m.settled.clear();
    m.zooms.clear();

    m.nav.press(400, 200);
    for (int i = 1; i <= 10; ++i) {
        m.advance_to(1'000 + 7 * i);
        m.nav.drag_to(400 - 5 * i, 200);
    }
    EXPECT_EQ(m.changed.size(), 10u);
    // The last step is at 1070. The first was at 1007, so a countdown that did not restart would
    // have ended at 1077, well before this check.
    m.advance_to(1'070 + 69);
    EXPECT_TRUE(m.settled.empty()) << "the countdown restarts at every step";
    m.advance_to(1'070 + 70);
    ASSERT_EQ(m.settled.size(), 1u);
    EXPECT_EQ(m.settled[0], m.changed.back());
    // The zoom value is 1 / view width, here 1 / 0.5. It is reported even though the drag changed
    // only the position.
    EXPECT_EQ(m.zooms, std::vector<float>{2.0f});
    EXPECT_FALSE(m.nav.view_dirty());

    m.advance_to(5'000);  // a second drag later gives one of each again
    m.nav.press(100, 100);
    for (int i = 1; i <= 10; ++i) {
        m.advance_to(5'000 + 5 * i);
        m.nav.drag_to(100 + 3 * i, 100);
    }
    m.advance_to(6'000);
    EXPECT_EQ(m.changed.size(), 20u);
    EXPECT_EQ(m.settled.size(), 2u);
    EXPECT_EQ(m.zooms.size(), 2u);
}

TEST(MapNavigation, WheelZoomsAboutThePointerOrPassesTheEventOn) {
    Map m;
    Map::laid_out(m, 720, 278);
    EXPECT_FALSE(m.nav.wheel(0, 100, 100));
    EXPECT_TRUE(m.changed.empty()) << "a rejected wheel changes nothing";

    EXPECT_TRUE(m.nav.wheel(120, 180, 69.5));  // the world point (0.25, 0.25) is under the pointer
    // A forward turn multiplies the width by 0.8, and x and y become 0.05, since 0.05 + 0.25 * 0.8
    // is still 0.25. The turn back multiplies by 1.25, and 0.8 * 1.25 returns to 1.
    EXPECT_FLOAT_EQ(m.view().view_width, 0.8f);
    EXPECT_FLOAT_EQ(m.view().view_x + 0.25f * m.view().view_width, 0.25f);
    EXPECT_FLOAT_EQ(m.view().view_y + 0.25f * m.nav.view_height(), 0.25f);

    EXPECT_TRUE(m.nav.wheel(-120, 180, 69.5));
    EXPECT_FLOAT_EQ(m.view().view_width, 1.0f);
    EXPECT_EQ(m.changed.size(), 2u);
    m.advance_to(1'000);
    EXPECT_EQ(m.settled.size(), 1u);
}

TEST(MapNavigation, FitReturnsToTheWholeWorld) {
    Map m;
    Map::laid_out(m, 900, 400);
    m.nav.world_map_zoom_at(0.1, 0.9, 0.9);
    m.nav.world_map_fit();
    // An exact comparison with a whole world worked out afresh: no remainder of the earlier zoom
    // may stay in x or y, and the world must be centred again, at y = -0.0755.
    EXPECT_EQ(m.changed.back(), whole_world(900, 400));
}

TEST(MapNavigation, ResizeKeepsTheZoomAndReportsOncePerChangedAxis) {
    Map m;
    Map::laid_out(m, 720, 278);
    m.nav.world_map_zoom_at(0.5, 1.0, 0.5);  // at the right edge: x = 0.5
    m.changed.clear();

    // Setting a size only notes the change; reports come from run_canvas_change_handlers. That is
    // why the two widths set below give a single report, with 640.
    m.nav.set_canvas_size(720, 278);
    m.nav.run_canvas_change_handlers();
    EXPECT_TRUE(m.changed.empty()) << "an unchanged size runs no handler";

    m.nav.set_canvas_size(500, 278);
    m.nav.set_canvas_size(640, 278);  // the handler sees only the latest width
    m.nav.run_canvas_change_handlers();
    ASSERT_EQ(m.changed.size(), 1u);
    EXPECT_EQ(m.changed[0].width, 0.5f);
    EXPECT_EQ(m.changed[0].x, 0.5f);
    EXPECT_EQ(m.changed[0].pixel_width, 640.0f);

    // Both axes change here, 640 to 900 and 278 to 200, so two reports join the earlier one. The
    // last call changes the height alone and adds one more.
    m.nav.set_canvas_size(900, 200);
    m.nav.run_canvas_change_handlers();
    EXPECT_EQ(m.changed.size(), 3u) << "one report for the width, one for the height";
    EXPECT_EQ(m.changed.back().pixel_height, 200.0f);

    m.nav.set_canvas_size(900, 274);  // a busy bar takes 4 px
    m.nav.run_canvas_change_handlers();
    EXPECT_EQ(m.changed.size(), 4u);
}

// A known size is not enough: until start() is called the handlers report nothing and no timer is
// set, however much time passes.
TEST(MapNavigation, NoHandlerRunsBeforeStartUp) {
    Map m;
    m.nav.set_canvas_size(900, 400);
    m.nav.run_canvas_change_handlers();
    m.advance_to(1'000);
    EXPECT_TRUE(m.changed.empty());
    EXPECT_FALSE(m.nav.next_timer_due());
}

TEST(MapNavigation, HostileInputsKeepTheViewFiniteAndInsideTheWorld) {
    Map m;
    m.nav.set_canvas_size(NaN, -3);
    m.nav.start();
    m.nav.wheel(120, NaN, 5);
    m.nav.wheel(-1e300, 1e300, -1e300);
    m.nav.press(NaN, NaN);
    m.nav.drag_to(1e9, NaN);
    m.nav.world_map_zoom_at(NaN, NaN, NaN);
    m.nav.run_canvas_change_handlers();
    // The size becomes 0 x 0 before the clock first moves, so the layout wait finds no usable
    // width and adds no report of its own.
    m.nav.set_canvas_size(0, 0);
    m.nav.zoom_in();
    m.advance_to(1'000);
    for (const MapViewReport& r : m.changed) {
        for (float v : {r.x, r.y, r.width, r.height, r.pixel_width, r.pixel_height}) EXPECT_TRUE(std::isfinite(v));
        EXPECT_GE(r.width, MIN_VIEW_WIDTH);
        EXPECT_LE(r.width, MAX_VIEW_WIDTH);
    }
    // The exact count also shows that the loop above had reports to look at; with an empty list it
    // would pass without checking anything.
    EXPECT_EQ(m.changed.size(), 5u);
    for (float z : m.zooms) EXPECT_TRUE(std::isfinite(z));
}

}  // namespace
}  // namespace ostrel
