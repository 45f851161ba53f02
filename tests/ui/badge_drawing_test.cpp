#include "ui/badge_drawing.h"
#include "ui/node_kind_badge_item.h"
#include "ui/round_dot_item.h"
#include "ui/window_textures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

namespace ostrel {
namespace {

const QColor FILL(0xc2, 0xc6, 0xcc);
const QColor CUTOUT(0x0b, 0x0d, 0x0f);
const QColor CLEAR(0, 0, 0, 0);

QColor at(const QImage& image, int x, int y) { return QColor::fromRgba(image.pixel(x, y)); }

// A drawing's pixels: the length at the screen's scale, whole pixels up; a scale below 1
// counts as 1; at least one pixel and no more than 512.
TEST(BadgeDrawing, PixelsOfADrawing) {
    const struct {
        double size, ratio;
        int pixels;
    } cases[] = {
        {15, 1, 15}, {15, 1.25, 19}, {20, 1.5, 30}, {14, 0.8, 14}, {0, 2, 1},
        {-3, 1, 1},  {std::nan(""), 1, 1}, {100000, 1, 512}, {std::numeric_limits<double>::infinity(), 1, 512},
    };
    for (const auto& c : cases) EXPECT_EQ(drawing_pixels(c.size, c.ratio), c.pixels) << c.size << " at " << c.ratio;
}

// The look a badge's inputs give its drawings: outlined, a black shape with white bars and a
// white outline size / 9 wide (in view-box units 24 / 9 at any size); else the glyph and
// cut-out colours without outline.
TEST(BadgeDrawing, LookOfABadge) {
    NodeKindBadgeBase badge;
    badge.set_glyph_color(FILL);
    badge.set_cutout_color(CUTOUT);
    badge.set_size(15);
    badge.set_kind(2);
    BadgeLook look = badge.look();
    EXPECT_EQ(look.variant, BadgeVariant::Datacenter);
    EXPECT_EQ(look.fill, FILL);
    EXPECT_EQ(look.inner, CUTOUT);
    EXPECT_EQ(look.outline.alpha(), 0);
    EXPECT_EQ(look.stroke, -1);
    EXPECT_EQ(badge.outline_width(), 0);
    EXPECT_EQ(badge.size(), 15);
    EXPECT_EQ(badge.width(), 15);

    badge.set_outlined(true);
    badge.set_kind(1);
    for (const auto& [size, outline] : {std::pair{18.0, 2.0}, {20.0, 20.0 / 9}}) {
        badge.set_size(size);
        look = badge.look();
        EXPECT_EQ(look.variant, BadgeVariant::Residential);
        EXPECT_EQ(look.fill, QColor(Qt::black));
        EXPECT_EQ(look.inner, QColor(Qt::white));
        EXPECT_EQ(look.outline, QColor(Qt::white));
        EXPECT_DOUBLE_EQ(look.stroke, 24.0 / 9);
        EXPECT_DOUBLE_EQ(badge.outline_width(), outline);
        EXPECT_EQ(badge.height(), size);
    }
}

// The dot is 0.62 of the side, centred.
TEST(BadgeDrawing, DotGeometry) {
    EXPECT_EQ(badge_disc_rect(15), QRectF(2.85, 2.85, 9.3, 9.3));
    const QRectF r18 = badge_disc_rect(18);
    EXPECT_DOUBLE_EQ(r18.x(), 3.42);
    EXPECT_DOUBLE_EQ(r18.width(), 11.16);
}

// Probes at 100 px, where a view-box unit is 100/24 px, at points each shape covers fully.
TEST(BadgeDrawing, ShapesAndColours) {
    const BadgeLook plain{BadgeVariant::Other, FILL, CUTOUT, CLEAR, -1};
    BadgeLook outlined{BadgeVariant::Other, QColor(Qt::black), QColor(Qt::white), QColor(Qt::white), 24.0 / 9};

    QImage dot = draw_badge(plain, 100);
    EXPECT_EQ(dot.size(), QSize(100, 100));
    EXPECT_EQ(at(dot, 50, 50), FILL);
    EXPECT_EQ(at(dot, 21, 50), FILL);   // the dot spans 19 to 81
    EXPECT_EQ(at(dot, 17, 50), CLEAR);
    EXPECT_EQ(at(dot, 24, 24), CLEAR);  // a circle, not a square

    // Outlined: an outline of 100/9 = 11.1 px inside the dot's edge, black inside it.
    dot = draw_badge(outlined, 100);
    EXPECT_EQ(at(dot, 21, 50), QColor(Qt::white));
    EXPECT_EQ(at(dot, 28, 50), QColor(Qt::white));
    EXPECT_EQ(at(dot, 32, 50), QColor(Qt::black));
    EXPECT_EQ(at(dot, 17, 50), CLEAR);

    // The box and its two bars (rows 8 to 9.6 and 14.4 to 16 of the view box: px 33-40, 60-66).
    outlined.variant = BadgeVariant::Datacenter;
    const QImage box = draw_badge(outlined, 100);
    EXPECT_EQ(at(box, 50, 50), QColor(Qt::black));
    EXPECT_EQ(at(box, 50, 36), QColor(Qt::white));
    EXPECT_EQ(at(box, 50, 63), QColor(Qt::white));
    EXPECT_EQ(at(box, 24, 36), QColor(Qt::black));   // the bars end at x 6.8 (28 px)
    EXPECT_EQ(at(box, 14, 50), QColor(Qt::white));   // the outline on the box's edge at x 3.4
    EXPECT_EQ(at(box, 5, 50), CLEAR);
    const QImage plain_box = draw_badge({BadgeVariant::Datacenter, FILL, CUTOUT, CLEAR, -1}, 100);
    EXPECT_EQ(at(plain_box, 50, 36), CUTOUT);
    EXPECT_EQ(at(plain_box, 15, 50), FILL);
    EXPECT_EQ(at(plain_box, 12, 50), CLEAR);  // no outline: nothing outside the box

    // The house: walls from x 5 to 19 (21 to 79 px) below the eaves at y 11.4 (47.5 px).
    const QImage house = draw_badge({BadgeVariant::Residential, FILL, CUTOUT, CLEAR, -1}, 100);
    EXPECT_EQ(at(house, 23, 70), FILL);
    EXPECT_EQ(at(house, 18, 70), CLEAR);
    EXPECT_EQ(at(house, 14, 46), FILL);   // the eave reaches out beyond the wall at x 5
    EXPECT_EQ(at(house, 50, 13), FILL);   // under the apex at y 2.6
    EXPECT_EQ(at(house, 50, 8), CLEAR);
}

// The round dot fills its image edge to edge in its colour, smoothed at the rim: opaque in the
// middle, nearly so where the rim touches the image's edges, almost clear in the corners; an
// ellipse in an oblong image.
TEST(RoundDot, Drawing) {
    const QColor white(Qt::white);
    const QImage dot = draw_round_dot(white, 6, 6);
    ASSERT_EQ(dot.size(), QSize(6, 6));
    for (const auto& [x, y] : {std::pair{2, 2}, {3, 3}, {2, 3}, {3, 2}}) EXPECT_EQ(at(dot, x, y), white) << x << "," << y;
    for (const auto& [x, y] : {std::pair{2, 0}, {0, 3}, {5, 2}, {3, 5}}) {
        EXPECT_GT(at(dot, x, y).alpha(), 200) << x << "," << y;
        EXPECT_EQ(at(dot, x, y).red(), at(dot, x, y).alpha()) << "premultiplied white";
    }
    for (const auto& [x, y] : {std::pair{0, 0}, {5, 0}, {0, 5}, {5, 5}}) EXPECT_LT(at(dot, x, y).alpha(), 40) << x << "," << y;
    const QColor amber(0xe3, 0xa0, 0x08);
    const QImage oval = draw_round_dot(amber, 12, 4);
    EXPECT_EQ(at(oval, 6, 2), amber);
    EXPECT_EQ(at(oval, 0, 1).alpha(), at(oval, 11, 2).alpha()) << "symmetric";
    EXPECT_LT(at(oval, 0, 0).alpha(), 8);
    EXPECT_LT(at(oval, 11, 3).alpha(), 8);
}

}  // namespace
}  // namespace ostrel
