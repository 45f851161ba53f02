#include "ui/badge_image_provider.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

const QColor FILL(0xc2, 0xc6, 0xcc);
const QColor CUTOUT(0x0b, 0x0d, 0x0f);
const QColor CLEAR(0, 0, 0, 0);

QColor at(const QImage& image, int x, int y) { return QColor::fromRgba(image.pixel(x, y)); }

TEST(BadgeImageProvider, ReadsTheLookOfAnId) {
    const auto look = parse_badge_id(QStringLiteral("datacenter/c2c6cc/800b0d0f/00ffffff/2.6666666666666665"));
    ASSERT_TRUE(look);
    EXPECT_EQ(look->variant, BadgeVariant::Datacenter);
    EXPECT_EQ(look->fill, FILL);
    EXPECT_EQ(look->inner, QColor(0x0b, 0x0d, 0x0f, 0x80));
    EXPECT_EQ(look->outline.alpha(), 0);
    EXPECT_DOUBLE_EQ(look->stroke, 24.0 / 9);
}

TEST(BadgeImageProvider, AMalformedIdHasNoImage) {
    BadgeImageProvider provider;
    for (const char* id : {"", "house/c2c6cc/0b0d0f/00ffffff/-1", "other/c2c6cc/0b0d0f/00ffffff",
                           "other/c2c6cc/0b0d0f/00ffffff/-1/x", "other/#c2c6cc/0b0d0f/00ffffff/-1",
                           "other/c2c6c/0b0d0f/00ffffff/-1", "other/red/0b0d0f/00ffffff/-1",
                           "other/c2c6cc/0b0d0f/00ffffff/nan", "other/c2c6cc/0b0d0f/00ffffff/inf",
                           "other/c2c6cc/0b0d0f/00ffffff/"}) {
        QSize size(1, 1);
        EXPECT_TRUE(provider.requestImage(QString::fromUtf8(id), &size, QSize(15, 15)).isNull()) << id;
        EXPECT_TRUE(size.isEmpty()) << id;
    }
}

// The requested width, 24 without one, and no more than 512 whatever is asked.
TEST(BadgeImageProvider, DrawsAtTheRequestedSize) {
    BadgeImageProvider provider;
    const QString id = QStringLiteral("residential/c2c6cc/0b0d0f/00ffffff/-1");
    for (const auto& [asked, side] : {std::pair{QSize(15, 15), 15}, {QSize(), 24}, {QSize(0, 7), 24},
                                      {QSize(100000, 100000), 512}}) {
        QSize size;
        const QImage image = provider.requestImage(id, &size, asked);
        EXPECT_EQ(image.size(), QSize(side, side)) << asked.width();
        EXPECT_EQ(size, image.size());
    }
}

// The dot is 0.62 of the side, centred.
TEST(BadgeImageProvider, DotGeometry) {
    EXPECT_EQ(badge_disc_rect(15), QRectF(2.85, 2.85, 9.3, 9.3));
    const QRectF r18 = badge_disc_rect(18);
    EXPECT_DOUBLE_EQ(r18.x(), 3.42);
    EXPECT_DOUBLE_EQ(r18.width(), 11.16);
}

// Probes at 100 px, where a view-box unit is 100/24 px, at points each shape covers fully.
TEST(BadgeImageProvider, ShapesAndColours) {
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

}  // namespace
}  // namespace ostrel
