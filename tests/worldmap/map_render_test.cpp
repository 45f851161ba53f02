/*
 * Checks how the world map image is sized, drawn, cached and handed to the window. The first tests
 * call the sizing, colour and ring-drawing functions directly, with small rings in map units, and
 * read single pixels back. The later ones go through render_map_for_request, which widens the
 * view, renders that region, keeps the result in the shared render cache and sets image and region
 * on the window. Some tests also check a pixel known to be drawn, as two blank images would
 * compare equal.
 */
#include "worldmap/map_render.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QThreadPool>

#include <cmath>
#include <limits>

#include "ui/list_records.h"
#include "ui/main_window.h"
#include "worldmap/map_raster.h"
#include "worldmap/map_render_cache.h"

namespace ostrel {
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr MapRect world{0, 0, 1, 1};

MapRenderRequest request(MapRect view, float pixel_width, float pixel_height, float ratio = 1,
                         bool sharp = false) {
    return {view, pixel_width, pixel_height, ratio, sharp};
}

// map_render_cache() is shared by the whole process. It is emptied before each test so that no
// earlier image can serve a request, and again afterwards so that nothing is left for tests
// outside the fixture.
class MapRenderTest : public testing::Test {
protected:
    void SetUp() override { map_render_cache().reset(); }
    void TearDown() override { map_render_cache().reset(); }
};

// The size is the view's pixels times region over view times the scale, which sharp doubles: 800
// at ratio 1.5 and sharp is 800 * 3 = 2400. Above 9,000,000 pixels both sides shrink by one
// factor: 4000 x 3000 is 12,000,000, the factor is sqrt(9 / 12) = 0.866, and 3464 x 2598 holds
// 8,999,472.
TEST(MapImageSize, ScalesByRegionAndStaysWithinThePixelBudget) {
    struct Case {
        MapRenderRequest request;
        MapRect region;
        MapImageSize expected;
    };
    const Case cases[] = {
        {request(world, 3000, 3000), world, {3000, 3000}},  // exactly the budget
        {request(world, 4000, 3000), world, {3464, 2598}},  // both times sqrt(0.75), truncated
        {request(world, 800, 400, 0.8f), world, {800, 400}},  // a scale below 1 counts as 1
        {request(world, 800, 400, nan), world, {800, 400}},
        {request(world, 800, 400, 2), world, {1600, 800}},
        {request(world, 800, 400, 1.5f, true), world, {2400, 1200}},
        // The region is 1.7 times as wide as the view: so is the image.
        {request({0.4f, 0.4f, 0.2f, 0.1f}, 1000, 500), {0.33f, 0.365f, 0.34f, 0.17f}, {1700, 850}},
    };
    for (const Case& c : cases) {
        const MapImageSize size = map_image_size(c.request, c.region);
        EXPECT_EQ(size.width, c.expected.width) << c.request.pixel_width << "x" << c.request.pixel_height;
        EXPECT_EQ(size.height, c.expected.height) << c.request.pixel_width << "x" << c.request.pixel_height;
        EXPECT_LE(double(size.width) * size.height, 9'000'000.0);
    }
    // A sharp request asks for twice the resolution of a plain one.
    EXPECT_EQ(map_requested_resolution(request(world, 800, 400, 1, true)), 1600.0f);
    EXPECT_EQ(map_requested_resolution(request({0, 0, 0.5f, 0.5f}, 800, 400, 0.8f)), 1600.0f);
}

// A plain cast of NaN or of a float outside the target's range is undefined in C++, so these
// inputs need a fixed answer. 4294967040 is 2^32 - 256, the largest float below 2^32, and must
// still pass through exactly.
TEST(SaturateToU32, TruncatesAndSaturates) {
    const std::pair<float, std::uint32_t> cases[] = {
        {0.0f, 0},       {0.99f, 0},          {1.99f, 1},          {-5.0f, 0},           {nan, 0},
        {-inf, 0},       {inf, UINT32_MAX},   {5e9f, UINT32_MAX},  {4294967040.0f, 4294967040u},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(saturate_to_u32(value), expected) << value;
}

// Width 0.75 and above gives no outline, 0.3 and below the full alpha passed in, zero and negative
// widths included. In between it is partial: at 0.5 it is 63 of 168, or 0.375.
TEST(MapOutlineAlpha, FadesInAsTheRegionNarrows) {
    const std::pair<float, int> cases[] = {
        {1.0f, 0}, {0.75f, 0}, {0.5f, 63}, {0.3f, 168}, {0.01f, 168}, {0.0f, 168}, {-1.0f, 168},
    };
    for (const auto& [width, alpha] : cases) EXPECT_EQ(map_outline_alpha(width, 168), alpha) << width;
}

// A ring given in pixels of a 100 x 100 image of the region (0, 0, 1, 1).
WorldRings pixel_rectangle(float left, float top, float width, float height) {
    // The first corner is repeated as the fifth point to close the ring, and the range 0 to 5
    // excludes its end.
    const float l = left / 100, t = top / 100, r = (left + width) / 100, b = (top + height) / 100;
    return {{{l, t}, {r, t}, {r, b}, {l, b}, {l, t}}, {{0, 5}}};
}

bool any_pixel_drawn(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0) return true;
        }
    }
    return false;
}

TEST(RenderMapRings, RingsSmallerThan3Point2PixelsOnBothAxesAreNotDrawn) {
    struct Case {
        const char* what;
        WorldRings rings;
        bool drawn;
    };
    // One side of 3.2 px is enough to keep a ring. The rectangle at -4 reaches to pixel 6, so part
    // of it shows, while the one at 106 lies wholly right of the 100 px image.
    const Case cases[] = {
        {"3 x 3", pixel_rectangle(40, 40, 3, 3), false},
        {"3.2 x 1", pixel_rectangle(40, 40, 3.2f, 1), true},
        {"1 x 3.2", pixel_rectangle(40, 40, 1, 3.2f), true},
        {"outside the culling window", pixel_rectangle(106, 40, 20, 20), false},
        {"in the culling margin", pixel_rectangle(-4, 40, 10, 10), true},
    };
    for (const Case& c : cases) {
        const QImage image = render_map_rings(c.rings, world, 100, 100, MAP_FILL_COLOUR, MAP_OUTLINE_COLOUR);
        ASSERT_EQ(image.size(), QSize(100, 100));
        EXPECT_EQ(any_pixel_drawn(image), c.drawn) << c.what;
    }
}

TEST(RenderMapRings, FillsEvenOddPremultipliedAndStrokesOnlyWhenZoomedIn) {
    // A square with a square hole: the hole stays clear.
    WorldRings rings = pixel_rectangle(10, 10, 80, 80);
    const WorldRings hole = pixel_rectangle(40, 40, 20, 20);
    rings.points.insert(rings.points.end(), hole.points.begin(), hole.points.end());
    // Ranges index the joined point list, so the hole's five points are 5 to 10, after the outer
    // ring's 0 to 5.
    rings.ranges.push_back({5, 10});

    const QImage plain = render_map_rings(rings, world, 100, 100, MAP_FILL_COLOUR, MAP_OUTLINE_COLOUR);
    EXPECT_EQ(plain.format(), QImage::Format_RGBA8888_Premultiplied);
    // Pixel 25 lies between the outer edge at 10 and the hole at 40. Red 0x2B is 43, stored as 43
    // * 138 / 255 = 23; the tolerance of 1 allows for rounding.
    const QRgb land = plain.pixel(25, 25);
    EXPECT_EQ(qAlpha(land), 0x8A);
    // Stored premultiplied: each channel times 0x8A / 255.
    EXPECT_NEAR(qRed(land), 0x2B * 0x8A / 255, 1);
    EXPECT_NEAR(qBlue(land), 0x3A * 0x8A / 255, 1);
    EXPECT_EQ(qAlpha(plain.pixel(50, 50)), 0);  // the hole
    EXPECT_EQ(qAlpha(plain.pixel(5, 5)), 0);    // outside
    EXPECT_EQ(plain.pixel(10, 50), plain.pixel(25, 50)) << "no outline over the whole world";

    // The same rings seen at region width 0.3 (outlines at full strength).
    const MapRect zoomed{0, 0, 0.3f, 0.3f};
    // 300 px over 0.3 map units is 1000 px per unit. Pixel 99 is outside the fill and owes its
    // alpha to the stroke alone; pixel 120 is clear of the stroke and must keep the plain fill
    // colour.
    const QImage outlined = render_map_rings(rings, zoomed, 300, 300, MAP_FILL_COLOUR, MAP_OUTLINE_COLOUR);
    // The edge at x = 0.1 lies at pixel 100: its stroke covers about 0.9 px either side.
    EXPECT_GT(qAlpha(outlined.pixel(99, 150)), 0x8A);
    EXPECT_EQ(outlined.pixel(120, 150), plain.pixel(25, 25));
}

TEST(RenderMapRings, TallRingsShowNoSeamAcrossTheImage) {
    // A ring 90 px high at region width 0.3, outlined: every row of its middle looks alike,
    // however the image is cut up while drawing.
    const MapRect zoomed{0, 0, 0.3f, 0.3f};
    const QImage image =
        render_map_rings(pixel_rectangle(5, 2, 20, 26), zoomed, 300, 300, MAP_FILL_COLOUR, MAP_OUTLINE_COLOUR);
    // The ring covers x 50 to 250 and y 20 to 280, so rows 30 to 269 stay clear of its top and
    // bottom edges. The columns sample both side edges and the middle.
    for (int y = 30; y < 270; ++y) {
        for (int x : {48, 49, 50, 51, 52, 150, 249, 250, 251}) {
            ASSERT_EQ(image.pixel(x, y), image.pixel(x, 150)) << x << "," << y;
        }
    }
    EXPECT_GT(qAlpha(image.pixel(50, 150)), qAlpha(image.pixel(150, 150)));  // the outline
}

// A triangle given in pixels of a 1,024 x 256 image of the region (0, 0, 0.25, 0.0625): every
// pixel a power of two in map units, so shifting it by whole pixels is exact.
WorldRings pixel_triangle(float shift) {
    // 1024 / 0.25 and 256 / 0.0625 are both 4096 px per map unit. Dividing by a power of two loses
    // no bits here, so a difference between the two images cannot come from rounded input.
    const auto at = [shift](float x, float y) { return MapPoint{(x + shift) / 4096, y / 4096}; };
    return {{at(100, 20), at(700, 230), at(60, 200), at(100, 20)}, {{0, 4}}};
}

TEST(RenderMapRings, SlantedEdgesLookTheSameWhereverTheImageIsCutUp) {
    // The same outlined triangle, and the same moved right by 256 px: pixel for pixel alike,
    // although the image is cut up at other places along its edges.
    const MapRect region{0, 0, 0.25f, 0.0625f};
    const QImage here = render_map_rings(pixel_triangle(0), region, 1024, 256, MAP_FILL_COLOUR, MAP_OUTLINE_COLOUR);
    const QImage moved = render_map_rings(pixel_triangle(256), region, 1024, 256, MAP_FILL_COLOUR, MAP_OUTLINE_COLOUR);
    for (int y = 0; y < 256; ++y) {
        // Only 768 = 1024 - 256 columns are compared, as x + 256 must stay inside the moved image.
        for (int x = 0; x < 768; ++x) ASSERT_EQ(moved.pixel(x + 256, y), here.pixel(x, y)) << x << "," << y;
    }
    EXPECT_NE(qAlpha(here.pixel(300, 120)), 0);
}

TEST(RenderMapRings, PixelsAreThoseOfPaintingRgba8WithTheTrueColours) {
    // A triangle and its outline inside one tile of a zoomed-in region, in colours whose red and
    // blue differ: the render equals QPainter's own painting of the same path into an RGBA8 image.
    const MapRect region{0, 0, 0.3f, 0.075f};
    const float sx = 120.0f / region.width, sy = 30.0f / region.height;
    const auto at = [&](float x, float y) { return MapPoint{x / sx, y / sy}; };
    const WorldRings rings{{at(10, 4), at(100, 12), at(30, 26), at(10, 4)}, {{0, 4}}};
    const MapColour fill{0x20, 0x60, 0xE0, 0x8A}, outline{0xF0, 0x40, 0x10, 0xA8};
    const QImage image = render_map_rings(rings, region, 120, 30, fill, outline);

    QImage expected(120, 30, QImage::Format_RGBA8888_Premultiplied);
    expected.fill(Qt::transparent);
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.moveTo(rings.points[0].x, rings.points[0].y);
    for (std::size_t i = 1; i < rings.points.size(); ++i) path.lineTo(rings.points[i].x, rings.points[i].y);
    path.closeSubpath();
    // The path is in map units and the transform scales the pen too, so the width is divided by sx
    // = 120 / 0.3 = 400 to come out as MAP_OUTLINE_WIDTH_PX pixels.
    QPen pen(QColor(outline.red, outline.green, outline.blue, map_outline_alpha(region.width, outline.alpha)),
             MAP_OUTLINE_WIDTH_PX / sx, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    pen.setMiterLimit(4);
    {
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(QTransform(sx, 0, 0, sy, 0, 0));
        painter.fillPath(path, QColor(fill.red, fill.green, fill.blue, fill.alpha));
        painter.strokePath(path, pen);
    }
    EXPECT_EQ(image, expected);
    EXPECT_NE(qRed(image.pixel(45, 14)), qBlue(image.pixel(45, 14)));  // inside the triangle
}

TEST(RenderMapRings, ReusedPixelMemoryStartsClearAndNeverChangesAnImageStillHeld) {
    const WorldRings rings = pixel_rectangle(10, 10, 80, 80);
    QImage first = render_map_rings(rings, world, 200, 200, MAP_FILL_COLOUR, MAP_OUTLINE_COLOUR);
    // copy() duplicates the pixels. A plain assignment would share them with first, and an
    // overwrite would then change both sides of the comparison.
    const QImage first_pixels = first.copy();
    const QImage second = render_map_rings(pixel_rectangle(50, 0, 50, 100), world, 200, 200, MAP_FILL_COLOUR,
                                           MAP_OUTLINE_COLOUR);
    EXPECT_EQ(first, first_pixels);

    first = QImage();  // its memory may now serve the next image
    const QImage second_pixels = second.copy();
    // A region of zero width draws no ring, so any pixel left over from an earlier, larger image
    // in the same memory would show here.
    EXPECT_FALSE(any_pixel_drawn(
        render_map_rings(rings, MapRect{0, 0, 0, 1}, 150, 150, MAP_FILL_COLOUR, MAP_OUTLINE_COLOUR)));
    const QImage third = render_map_rings(WorldRings{}, world, 150, 150, MAP_FILL_COLOUR, MAP_OUTLINE_COLOUR);
    EXPECT_FALSE(any_pixel_drawn(third));
    const QImage fourth = render_map_rings(rings, world, 200, 200, MAP_FILL_COLOUR, MAP_OUTLINE_COLOUR);
    EXPECT_EQ(fourth, first_pixels);
    EXPECT_EQ(second, second_pixels);
}

TEST(RenderMapRings, DegenerateInputGivesATransparentOrEmptyImage) {
    const WorldRings rings = pixel_rectangle(10, 10, 80, 80);
    const QImage zero_size = render_map_rings(rings, world, 0, 0, MAP_FILL_COLOUR, MAP_OUTLINE_COLOUR);
    EXPECT_EQ(zero_size.size(), QSize(1, 1));
    for (const MapRect& region : {MapRect{0, 0, 0, 1}, MapRect{0, 0, 1, -1}, MapRect{nan, 0, 1, 1}}) {
        const QImage image = render_map_rings(rings, region, 50, 50, MAP_FILL_COLOUR, MAP_OUTLINE_COLOUR);
        EXPECT_EQ(image.size(), QSize(50, 50));
        EXPECT_FALSE(any_pixel_drawn(image));
    }
    // 2^31 does not fit the int that QImage takes for its width, and the answer is a null image.
    EXPECT_TRUE(render_map_rings(rings, world, 0x80000000u, 1, MAP_FILL_COLOUR, MAP_OUTLINE_COLOUR).isNull());
    const WorldRings too_short{{{0.1f, 0.1f}, {0.9f, 0.9f}}, {{0, 2}}};
    EXPECT_FALSE(any_pixel_drawn(render_map_rings(too_short, world, 50, 50, MAP_FILL_COLOUR, MAP_OUTLINE_COLOUR)));
}

// The pixel of the image of the whole world at a longitude and latitude.
QRgb world_pixel(const QImage& image, float longitude, float latitude) {
    // Truncation picks the pixel containing the point. Longitude 180 projects to 1 and would give
    // x = width, one past the last column, so places must lie west of it.
    return image.pixel(int(project_x(longitude) * image.width()), int(project_y(latitude) * image.height()));
}

TEST(RenderWorldMap, LandIsFilledAndSeaIsClear) {
    // The map spans 360 degrees by 139, from 83 north to 56 south, so this size gives 4 px per
    // degree. Chukotka falls near pixel (32, 68).
    const QImage image = render_world_map(world, 1440, 556, MAP_FILL_COLOUR, MAP_OUTLINE_COLOUR);
    struct Place {
        const char* name;
        float longitude, latitude;
        bool land;
    };
    const Place places[] = {
        {"central Africa", 20, 5, true},    {"Brazil", -50, -10, true},     {"Siberia", 100, 60, true},
        {"Lesotho, inside South Africa", 28.2f, -29.5f, true},          {"Australia", 134, -25, true},
        {"Chukotka, east of 180", -172, 66, true},
        {"mid-Atlantic", -30, 0, false},    {"Pacific", -150, 0, false},    {"Caspian Sea", 51, 42, false},
    };
    for (const Place& p : places) {
        EXPECT_EQ(qAlpha(world_pixel(image, p.longitude, p.latitude)) != 0, p.land) << p.name;
    }
    // No band across the map at Chukotka's latitude over the North Atlantic.
    EXPECT_EQ(qAlpha(world_pixel(image, -35, 66)), 0);
}

// Strips are shared out among as many threads as the pool has free: a coastline-rich region
// with outlines at full strength comes out the same, pixel for pixel, drawn by one thread and
// by many, and the same when drawn again.
TEST(RenderWorldMap, PixelsDoNotDependOnHowManyThreadsDraw) {
    const MapRect europe{0.29420f, 0.17748f, 0.28521f, 0.53631f};
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    const auto render = [&](int max_threads) {
        // The pool is shared by the whole process, so its limit is put back after each render.
        // copy() keeps the result apart from pixel memory that later renders may reuse.
        pool->setMaxThreadCount(max_threads);
        const QImage image = render_world_map(europe, 1002, 727, MAP_FILL_COLOUR, MAP_OUTLINE_COLOUR).copy();
        pool->setMaxThreadCount(threads);
        return image;
    };
    const QImage one = render(1);
    ASSERT_FALSE(one.isNull());
    EXPECT_NE(qAlpha(one.pixel(820, 374)), 0) << "the Sahara";
    EXPECT_EQ(qAlpha(one.pixel(430, 374)), 0) << "the mid-Atlantic";
    for (const int max_threads : {8, 3, 8}) EXPECT_EQ(render(max_threads), one) << max_threads << " threads";
}

TEST_F(MapRenderTest, RendersTheWidenedRegionAndCachesIt) {
    MainWindow window;
    // The region is 1.7 times the view, 0.85 x 0.34. Centred it would start at x 0.225, so it
    // moves left to 0.15 to end at 1. The image grows alike, and the resolution stays 500 / 0.5 =
    // 1000.
    render_map_for_request(window, request({0.4f, 0.3f, 0.5f, 0.2f}, 500, 200));
    EXPECT_NEAR(window.map_image_x(), 0.15f, 1e-6f);
    EXPECT_NEAR(window.map_image_y(), 0.23f, 1e-6f);
    EXPECT_NEAR(window.map_image_width(), 0.85f, 1e-6f);
    EXPECT_NEAR(window.map_image_height(), 0.34f, 1e-6f);
    EXPECT_EQ(window.map_image().size(), QSize(850, 340));
    ASSERT_TRUE(map_render_cache());
    EXPECT_NEAR(map_render_cache()->resolution, 1000.0f, 0.01f);
    EXPECT_FALSE(map_render_cache()->sharp);
}

TEST_F(MapRenderTest, PlainAfterSharpIsServedFromTheCacheButNotTheReverse) {
    MainWindow window;
    const MapRect view{0.4f, 0.3f, 0.2f, 0.1f};
    render_map_for_request(window, request(view, 400, 200, 1, true));
    const QImage sharp = window.map_image();
    render_map_for_request(window, request(view, 400, 200));
    EXPECT_TRUE(same_image(window.map_image(), sharp));

    // Without this the sharp image would serve the plain request too, and the reverse case would
    // not be tested.
    map_render_cache().reset();
    render_map_for_request(window, request(view, 400, 200));
    const QImage plain = window.map_image();
    render_map_for_request(window, request(view, 400, 200, 1, true));
    EXPECT_FALSE(same_image(window.map_image(), plain));
    EXPECT_TRUE(map_render_cache()->sharp);
}

TEST_F(MapRenderTest, CacheServesContainedViewsAtEnoughResolution) {
    MainWindow window;
    render_map_for_request(window, request({0.4f, 0.3f, 0.2f, 0.1f}, 400, 200));  // region 0.33 .. 0.67
    const QImage first = window.map_image();
    struct Case {
        const char* what;
        MapRenderRequest request;
        bool served;
    };
    // The cached region covers x 0.33 to 0.67 and holds 400 / 0.2 = 2000 px per map width. Zooming
    // in by 1.6 asks for 3200 and is still served; 1.7 asks for 3400 and ratio 2 for 4000, and
    // both are refused. The view at 0.5 ends at 0.7, outside the region.
    const Case cases[] = {
        {"the same view", request({0.4f, 0.3f, 0.2f, 0.1f}, 400, 200), true},
        {"panned inside the region", request({0.45f, 0.32f, 0.2f, 0.1f}, 400, 200), true},
        {"zoomed in by 1.6", request({0.45f, 0.32f, 0.125f, 0.0625f}, 400, 200), true},
        {"zoomed in by 1.7", request({0.45f, 0.32f, 0.2f / 1.7f, 0.1f / 1.7f}, 400, 200), false},
        {"panned out of the region", request({0.5f, 0.32f, 0.2f, 0.1f}, 400, 200), false},
        {"on a finer screen", request({0.4f, 0.3f, 0.2f, 0.1f}, 400, 200, 2), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(map_render_cache_hit(c.request.view, map_requested_resolution(c.request), c.request.sharp),
                  c.served)
            << c.what;
    }
    EXPECT_TRUE(same_image(window.map_image(), first));
}

TEST_F(MapRenderTest, UnusableRequestsChangeNothing) {
    MainWindow window;
    const MapRenderRequest requests[] = {
        request(world, 0, 400),      request(world, 400, -1),    request({0, 0, 0, 1}, 400, 400),
        request({0, 0, 1, 0}, 400, 400), request({nan, 0, 1, 1}, 400, 400), request(world, inf, 400),
        request(world, 400, nan),    request({0, 0, inf, 1}, 400, 400),
        // Sizes that truncate to no pixels.
        request(world, 0.5f, 400),
    };
    for (const MapRenderRequest& r : requests) {
        // A new window holds no image and the region 0, 0, 1, 1. One window takes all the
        // requests, so a change made by any of them would show.
        render_map_for_request(window, r);
        EXPECT_TRUE(window.map_image().isNull());
        EXPECT_EQ(window.map_image_x(), 0.0f);
        EXPECT_EQ(window.map_image_y(), 0.0f);
        EXPECT_EQ(window.map_image_width(), 1.0f);
        EXPECT_EQ(window.map_image_height(), 1.0f);
        EXPECT_FALSE(map_render_cache());
    }
}

TEST_F(MapRenderTest, ViewportEntryRendersAtScaleOneWithoutAWindow) {
    MainWindow window;
    render_world_map_for_viewport(window, 0, 0, 1, 1, 640, 247, false);
    EXPECT_EQ(window.map_image().size(), QSize(640, 247));
    // A NaN width is unusable, so the image from the call before stays in place.
    render_world_map_for_viewport(window, 0, 0, 1, 1, nan, 247, true);
    EXPECT_EQ(window.map_image().size(), QSize(640, 247));
}

}  // namespace
}  // namespace ostrel
