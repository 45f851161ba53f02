/*
 * Checks the arithmetic of the map view on plain MapViewState values, without clock, timers or
 * reports. A view is a position and width in fractions of the world, and its height is derived
 * from the canvas shape on demand. The steps are separate: zooming, dragging and centring move the
 * view, and world_map_clamp_view brings it back within its limits, so a caller that needs a valid
 * view clamps last. Many cases use a 720 x 278 canvas, which has the shape of the world, so height
 * and width fractions are equal there.
 */
#include "map_view/map_view_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ostrel {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// Stores the values as given, without clamping, so a test can start from a view outside the world.
// The width comes last, after x and y.
MapViewState view_on(double canvas_width, double canvas_height, float x = 0, float y = 0, float width = 1) {
    MapViewState v;
    v.canvas_width = canvas_width;
    v.canvas_height = canvas_height;
    v.view_x = x;
    v.view_y = y;
    v.view_width = width;
    return v;
}

// The invariants every navigation step ends with.
void expect_view_invariants(const MapViewState& v) {
    const double h = world_map_view_height(v);
    ASSERT_TRUE(std::isfinite(v.view_x) && std::isfinite(v.view_y) && std::isfinite(h));
    EXPECT_GE(v.view_width, MIN_VIEW_WIDTH);
    EXPECT_LE(v.view_width, MAX_VIEW_WIDTH);
    EXPECT_GE(v.view_x, 0.0f);
    EXPECT_LE(v.view_x, std::max(0.0f, 1.0f - v.view_width) + 1e-7f);
    if (h < 1) {
        EXPECT_GE(v.view_y, 0.0f);
        EXPECT_LE(v.view_y, 1.0 - h + 1e-7);
    } else {
        EXPECT_GE(v.view_y, 1.0 - h - 1e-7);
        EXPECT_LE(v.view_y, 0.0f);
    }
}

TEST(MapViewHeight, FollowsTheCanvasShapeOrFallsBackOnANarrowCanvas) {
    struct Case {
        double canvas_width, canvas_height;
        float view_width;
        double height;
    } cases[] = {
        {900, 400, 1, 400.0 / 900.0 * MAP_ASPECT},  // 1.151
        {900, 300, 1, 300.0 / 900.0 * MAP_ASPECT},  // 0.863
        {720, 278, 1, 1.0},                         // exactly the world
        {720, 278, 0.5f, 0.5},
        {1, 500, 1, 1 / MAP_ASPECT},  // 1 px is not a usable width
        {0, 0, 0.5f, 0.5 / MAP_ASPECT},
        {NaN, 400, 1, 1 / MAP_ASPECT},
        {900, NaN, 1, 0.0},  // a height that is not a number counts as 0
        {900, -5, 1, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.canvas_width << " x " << c.canvas_height << " at " << c.view_width);
        EXPECT_FLOAT_EQ(world_map_view_height(view_on(c.canvas_width, c.canvas_height, 0, 0, c.view_width)),
                        static_cast<float>(c.height));
    }
    // The table uses MAP_ASPECT itself and would follow a change of that constant; this plain
    // number would not.
    EXPECT_FLOAT_EQ(world_map_view_height(view_on(900, 400)), 1.1510791f);
}

TEST(MapViewClamp, KeepsTheViewInsideTheWorldOrTheWorldInsideTheView) {
    struct Case {
        double canvas_width, canvas_height;
        float x, y, width;
        float want_x, want_y;
    } cases[] = {
        // Whole world on 900 x 400: y within [1 - 1.151, 0].
        {900, 400, -0.3f, 0.2f, 1, 0, 0},
        {900, 400, 0.4f, -0.9f, 1, 0, static_cast<float>(1 - 400.0 / 900.0 * MAP_ASPECT)},
        {900, 400, 0, -0.05f, 1, 0, -0.05f},
        // Whole width on 900 x 300: y within [0, 1 - 0.863].
        {900, 300, 0, -0.1f, 1, 0, 0},
        {900, 300, 0, 0.5f, 1, 0, static_cast<float>(1 - 300.0 / 900.0 * MAP_ASPECT)},
        // Half the width: x within [0, 0.5].
        {720, 278, 0.7f, 0.1f, 0.5f, 0.5f, 0.1f},
        {720, 278, -0.2f, 0.9f, 0.5f, 0, 0.5f},
        // Not a number goes to the nearest edge of 0.
        {720, 278, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 0.5f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.canvas_width << " x " << c.canvas_height << " view " << c.x << ", "
                                        << c.y << ", " << c.width);
        MapViewState v = view_on(c.canvas_width, c.canvas_height, c.x, c.y, c.width);
        // Both axes are limited on their own: in the second case x goes from 0.4 to 0, the only
        // place for a full width, while y goes from -0.9 to -0.151. Infinity counts as not a
        // number too, so it ends at 0 and not at the far limit of 0.5.
        world_map_clamp_view(v);
        EXPECT_FLOAT_EQ(v.view_x, c.want_x);
        EXPECT_FLOAT_EQ(v.view_y, c.want_y);
        expect_view_invariants(v);
    }
}

// The first view is 1.151 high, so its old y of 0.3 is replaced by (1 - 1.151) / 2. The second is
// 0.863 high and cannot show the whole world, so its y is left alone.
TEST(MapViewCentre, CentresOnlyAWorldThatFits) {
    MapViewState tall = view_on(900, 400, 0, 0.3f);
    world_map_centre_view(tall);
    EXPECT_NEAR(tall.view_y, -0.0755395, 1e-6);

    MapViewState wide = view_on(900, 300, 0, 0.1f);
    world_map_centre_view(wide);
    EXPECT_FLOAT_EQ(wide.view_y, 0.1f);
}

TEST(MapViewZoom, KeepsTheAnchoredWorldPointInPlace) {
    struct Case {
        float width;
        double new_width, fx, fy;
        float want_width;
    } cases[] = {
        {1, 0.8, 0.25, 0.75, 0.8f},
        {0.5f, 0.625, 0.9, 0.1, 0.625f},
        {1, 0.001, 0.5, 0.5, MIN_VIEW_WIDTH},  // the lower limit
        {0.5f, 4, 0.0, 1.0, MAX_VIEW_WIDTH},   // the upper limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " -> " << c.new_width);
        MapViewState v = view_on(720, 278, 0.2f, 0.1f, c.width);
        // The anchor is the world point at the fraction fx, fy of the view. In the first case it
        // is 0.2 + 1 * 0.25 = 0.45 across, so at the new width of 0.8 x has to become 0.25.
        const double anchor_x = v.view_x + v.view_width * c.fx;
        const double anchor_y = v.view_y + world_map_view_height(v) * c.fy;
        world_map_zoom_view(v, c.new_width, c.fx, c.fy);
        EXPECT_FLOAT_EQ(v.view_width, c.want_width);
        // The position must be worked out from the limited width, not the requested one, or the
        // anchor would slip at both limits. No clamping happens here: the last case ends at y =
        // 0.6 - 1 = -0.4, outside the world.
        EXPECT_NEAR(v.view_x + v.view_width * c.fx, anchor_x, 1e-6);
        EXPECT_NEAR(v.view_y + world_map_view_height(v) * c.fy, anchor_y, 1e-6);
    }
}

TEST(MapViewZoom, InputsThatAreNotNumbersChangeNothingOrAnchorAtTheCentre) {
    MapViewState v = view_on(720, 278, 0.2f, 0.1f, 0.5f);
    const MapViewState before = v;
    // A new width that is not finite leaves the whole view as it was, whereas a bad anchor below
    // is replaced by 0.5 and the zoom still goes ahead.
    world_map_zoom_view(v, NaN, 0.5, 0.5);
    world_map_zoom_view(v, INF, 0.5, 0.5);
    EXPECT_EQ(v.view_x, before.view_x);
    EXPECT_EQ(v.view_y, before.view_y);
    EXPECT_EQ(v.view_width, before.view_width);

    world_map_zoom_view(v, 0.25, NaN, -INF);  // about the centre: (0.45, 0.35) stays there
    // The new width and height are both 0.25, so 0.125 is half of each and the sums give the
    // middle of the view.
    EXPECT_FLOAT_EQ(v.view_x + 0.125f, 0.45f);
    EXPECT_FLOAT_EQ(v.view_y + 0.125f, 0.35f);
}

TEST(MapViewDrag, FollowsThePointerAndSkipsAnAxisWithoutLength) {
    MapViewState v = view_on(720, 278, 0.2f, 0.1f, 0.5f);
    // Holds the view position at the press, then the pointer position in pixels. The drag is
    // measured from these, so 72 / 720 * 0.5 = 0.05 is taken from the starting x of 0.2.
    const MapDragStart start{0.2f, 0.1f, 100, 100};
    world_map_drag_view(v, start, 172, 127.8);  // 72 px of 720 at width 0.5; 27.8 px of 278 at height 0.5
    EXPECT_FLOAT_EQ(v.view_x, 0.15f);
    EXPECT_FLOAT_EQ(v.view_y, 0.05f);

    // With a canvas height of 0 the move down cannot be turned into a fraction, and across the
    // pointer is not a number; each axis then keeps its value.
    MapViewState flat = view_on(720, 0, 0.2f, 0.1f, 0.5f);
    world_map_drag_view(flat, start, NaN, 300);
    EXPECT_FLOAT_EQ(flat.view_x, 0.2f);
    EXPECT_FLOAT_EQ(flat.view_y, 0.1f);
}

// Only the direction counts, not the size: 120 and 1e-6 both give 0.8. Movement below 1e-6 gives
// no factor, which is how a caller can tell that the wheel event is not for the map.
TEST(MapViewWheel, TurnsZoomInForwardZoomOutBackwardAndIgnoresNoMovement) {
    struct Case {
        double delta_y;
        std::optional<double> factor;
    } cases[] = {{120, 0.8}, {1e-6, 0.8}, {-120, 1.25}, {-0.5, 1.25}, {0, std::nullopt},
                 {9e-7, std::nullopt}, {-9e-7, std::nullopt}, {NaN, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta_y);
        EXPECT_EQ(wheel_zoom_factor(c.delta_y), c.factor);
    }
}

}  // namespace
}  // namespace ostrel
