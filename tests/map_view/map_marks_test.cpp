/*
 * Checks the calculations behind the map's marks: where world points and the map image fall on the
 * canvas, how large a marker and its cluster dot are, and which texts are shown. World coordinates
 * run from 0 to 1 across the map, and a view is a start and a size in those units. The functions
 * are called with plain values, so no window is needed.
 */
#include "map_view/map_marks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel {
namespace {

TEST(MapMarks, WorldPointsFallWhereTheViewPutsThem) {
    struct Case {
        // The result is (world - view_start) / view_size * canvas. For the third case that is (0.2
        // - 0.3) / 0.5 * 800 = -160.
        double world, view_start, view_size, canvas, want;
    } cases[] = {
        {0.5, 0, 1, 800, 400},           // the entry marker's centre on a whole-world view
        {0.3, 0.3, 0.5, 800, 0},         // the view's left edge
        {0.2, 0.3, 0.5, 800, -160},      // left of the view: outside the canvas, not clamped
        {0.5, -0.0755, 1.151, 400, 200}, // a whole world centred in a taller canvas
        {0.9, 0.3, 0.5, 800, 960},       // right of the view
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.world);
        EXPECT_NEAR(world_to_canvas_x(c.world, c.view_start, c.view_size, c.canvas), c.want, 0.5);
        EXPECT_NEAR(world_to_canvas_y(c.world, c.view_start, c.view_size, c.canvas), c.want, 0.5);
    }
    // A mark is placed by its corner, so half its size is taken off: 400 - 6 for the entry marker,
    // 0 - 1.5 for a dot. The dot's size has to be a floating-point value, or the half would be cut
    // to 1.
    EXPECT_EQ(world_to_canvas_x(0.5, 0, 1, 800) - ENTRY_MARKER_SIZE / 2, 394);
    EXPECT_EQ(world_to_canvas_x(0.3, 0.3, 0.5, 800) - ROUTE_DOT_SIZE / 2, -1.5);
}

TEST(MapMarks, RouteDotsSpreadAsTheViewNarrowsAndKeepTheirSize) {
    // The points lie 0.01 apart, which is 16 pixels in a view 0.5 wide and 32 in one half as wide.
    // The start of the view cancels out in the difference.
    const double a = world_to_canvas_x(0.40, 0.2, 0.5, 800);
    const double b = world_to_canvas_x(0.41, 0.2, 0.5, 800);
    const double a2 = world_to_canvas_x(0.40, 0.2, 0.25, 800);
    const double b2 = world_to_canvas_x(0.41, 0.2, 0.25, 800);
    EXPECT_NEAR(b2 - a2, 2 * (b - a), 1e-9);
}

TEST(MapMarks, MapImageCoversItsWorldRectangle) {
    // On a 720 x 278 canvas the whole view is exactly the world.
    EXPECT_EQ(map_image_canvas_rect({0.25, 0.25, 0.5, 0.5}, 0, 0, 1, 1, 720, 278), (CanvasRect{180, 69.5, 360, 139}));
    // An image wider than a zoomed view reaches beyond the canvas.
    EXPECT_EQ(map_image_canvas_rect({0, 0, 1, 1}, 0.25, 0.25, 0.5, 0.5, 720, 278),
              (CanvasRect{-360, -139, 1440, 556}));
}

TEST(MapMarks, MarkerGrowsWhenCurrentOrHoveredAndItsClusterDotFollows) {
    struct Case {
        bool current, hovered;
        // Current and hovered do not add up: both together still give 20.
        double size;
    } sizes[] = {{false, false, 15}, {false, true, 20}, {true, false, 20}, {true, true, 20}};
    for (const Case& c : sizes) EXPECT_EQ(node_marker_size(c.current, c.hovered), c.size);

    // The box starts at size / 2 - 2 and -size / 2 - 3, so for 15 that is 7.5 - 2 = 5.5 and -7.5 -
    // 3 = -10.5. The dot keeps its 6 x 6 size and just moves out with the corner.
    EXPECT_EQ(cluster_dot_box(15), (CanvasRect{5.5, -10.5, 6, 6}));  // to (11.5, -4.5)
    EXPECT_EQ(cluster_dot_box(20), (CanvasRect{8, -13, 6, 6}));      // to (14, -7)

    // The dot needs at least two nodes and a marker that is not current, so three nodes under the
    // current marker show none.
    struct Dot {
        int count;
        bool current, shown;
    } dots[] = {{1, false, false}, {2, false, true}, {3, false, true}, {3, true, false}, {0, false, false}};
    for (const Dot& d : dots) {
        SCOPED_TRACE(testing::Message() << d.count << (d.current ? " current" : ""));
        EXPECT_EQ(cluster_dot_shown(d.count, d.current), d.shown);
    }
}

TEST(MapMarks, HoverHandsOverBetweenOverlappingMarkers) {
    enum Step { EnterA, EnterB, LeaveA, LeaveB };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        // An empty id means that no marker is hovered; the texts may still be those of the last
        // one.
        MapHover want;
    } cases[] = {
        {"the second marker's entry before the first one's exit", {EnterA, EnterB, LeaveA}, {2, "B", "b-01"}},
        {"the first one's exit before the second one's entry", {EnterA, LeaveA, EnterB}, {2, "B", "b-01"}},
        {"left every marker: the texts stay", {EnterA, EnterB, LeaveA, LeaveB}, {std::nullopt, "B", "b-01"}},
        {"left in the other order", {EnterA, EnterB, LeaveB, LeaveA}, {std::nullopt, "B", "b-01"}},
        {"back onto the first", {EnterA, EnterB, LeaveB, EnterA}, {1, "A", "a-01"}},
        {"a stray exit of a marker never entered", {LeaveB}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapHover hover;
        for (Step s : c.steps) {
            switch (s) {
            case EnterA: map_hover_entered(hover, 1, "A", "a-01"); break;
            case EnterB: map_hover_entered(hover, 2, "B", "b-01"); break;
            case LeaveA: map_hover_left(hover, 1); break;
            case LeaveB: map_hover_left(hover, 2); break;
            }
        }
        EXPECT_EQ(hover, c.want);
    }
}

TEST(MapMarks, CaptionNamesTheHoveredNodeElseTheEntry) {
    // The hovered node comes first, then an entry that is on the map, then the hint. The dot
    // ignores whether the entry is on the map: it needs a hovered node or a known location, so the
    // second case shows it beside the hint.
    struct Case {
        bool hovering;
        bool entry_on_map;
        std::string entry_location;
        std::string caption;
        bool dot;
    } cases[] = {
        {false, true, "Stockholm · Sweden", "Entry · Stockholm · Sweden", true},
        {false, false, "Stockholm · Sweden", "Hover a node", true},
        {false, false, "", "Hover a node", false},
        {true, true, "Stockholm · Sweden", "FRANCE · Paris", true},
        {true, false, "", "FRANCE · Paris", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(map_caption_text(c.hovering, "FRANCE · Paris", c.entry_on_map, c.entry_location), c.caption);
        EXPECT_EQ(map_caption_dot_visible(c.hovering, c.entry_location), c.dot);
    }
}

TEST(MapMarks, OffMapCountAndZoomFactorTexts) {
    EXPECT_EQ(off_map_text(0), "");
    // A count below zero is treated like none.
    EXPECT_EQ(off_map_text(-2), "");
    EXPECT_EQ(off_map_text(3), "3 off the map");

    // The factor is 1 / view_width with one decimal, and a zero decimal is dropped: 1 / 0.390625 =
    // 2.56 gives 2.6×, 1 / 0.02 gives 50×. The width 0.8f guards the rounding: the float lies
    // slightly above 0.8, so its exact inverse is just under 1.25, and formatting that directly
    // could give 1.2 instead of 1.3.
    struct Case {
        float view_width;
        std::string text;
    } cases[] = {{1, "1×"}, {0.625f, "1.6×"}, {0.390625f, "2.6×"}, {0.08f, "12.5×"}, {0.02f, "50×"},
                 {0.8f, "1.3×"}, {1.0f / 1.25f / 1.25f, "1.6×"}, {0.4f, "2.5×"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view_width);
        EXPECT_EQ(zoom_factor_text(c.view_width), c.text);
    }
}

}  // namespace
}  // namespace ostrel
