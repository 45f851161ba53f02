#include "worldmap/map_rect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace ostrel {
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

TEST(ExpandRenderRect, WidensByTheMarginAndKeepsInsideTheWorld) {
    struct Case {
        MapRect view;
        MapRect expected;
    };
    const Case cases[] = {
        // The whole world stays the whole world.
        {{0, 0, 1, 1}, {0, 0, 1, 1}},
        // 0.5 at 0.4: 0.85 wide, centred at 0.225 and then clamped to 1 - 0.85.
        {{0.4f, 0.3f, 0.5f, 0.2f}, {0.15f, 0.23f, 0.85f, 0.34f}},
        // 0.2 at 0.9: 0.34 wide, pushed back inside at the right.
        {{0.9f, 0.4f, 0.2f, 0.1f}, {0.66f, 0.365f, 0.34f, 0.17f}},
        // Near the left edge: clamped at 0.
        {{0.01f, 0.5f, 0.1f, 0.1f}, {0, 0.465f, 0.17f, 0.17f}},
        // A view wider than the world keeps its width.
        {{-0.1f, 0, 1.5f, 0.5f}, {0, 0, 1.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        const MapRect r = expand_render_rect(c.view, 1.7f);
        EXPECT_NEAR(r.x, c.expected.x, 1e-6f) << c.view.x << " " << c.view.width;
        EXPECT_NEAR(r.y, c.expected.y, 1e-6f) << c.view.x << " " << c.view.width;
        EXPECT_NEAR(r.width, c.expected.width, 1e-6f) << c.view.x << " " << c.view.width;
        EXPECT_NEAR(r.height, c.expected.height, 1e-6f) << c.view.x << " " << c.view.width;
    }
}

TEST(ExpandRenderRect, TallRegionIsCentredOnTheWorldWithNegativeY) {
    // A tall view: 0.4 wide and 0.8 high widens to 0.68 x 1.36.
    const MapRect r = expand_render_rect({0.3f, 0.1f, 0.4f, 0.8f}, 1.7f);
    EXPECT_NEAR(r.width, 0.68f, 1e-6f);
    EXPECT_NEAR(r.height, 1.36f, 1e-6f);
    EXPECT_NEAR(r.y, -0.18f, 1e-6f);
    // Exactly as high as the world: y 0.
    EXPECT_EQ(expand_render_rect({0, 0, 1, 1}, 1.7f).y, 0.0f);
}

TEST(ExpandRenderRect, FactorBelowOneIsOne) {
    const MapRect r = expand_render_rect({0.2f, 0.2f, 0.3f, 0.3f}, 0.5f);
    EXPECT_EQ(r.width, 0.3f);
    EXPECT_EQ(r.x, 0.2f);
}

TEST(ExpandRenderRect, UnusableViewComesBackUnchanged) {
    const MapRect views[] = {
        {0.1f, 0.1f, 0, 0.5f}, {0.1f, 0.1f, 0.5f, -1}, {nan, 0.1f, 0.5f, 0.5f},
        {0.1f, inf, 0.5f, 0.5f}, {0.1f, 0.1f, nan, 0.5f}, {0.1f, 0.1f, 0.5f, inf},
    };
    for (const MapRect& v : views) {
        const MapRect r = expand_render_rect(v, 1.7f);
        EXPECT_EQ(std::memcmp(&r, &v, sizeof r), 0);
        EXPECT_FALSE(map_rect_is_usable(v));
    }
}

}  // namespace
}  // namespace ostrel
