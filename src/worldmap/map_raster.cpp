#include "worldmap/map_raster.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTransform>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

namespace ostrel {
namespace {

constexpr float CULL_NEAR = 0.05f;
constexpr float CULL_FAR = 1.05f;
constexpr float OUTLINE_FADE_START = 1.4f;
constexpr float OUTLINE_FADE_SPAN = 1.6f;
constexpr qreal OUTLINE_MITER_LIMIT = 4;

// The rasteriser walks every edge of a path once per band of rows it renders, so one path of
// the whole world costs rows x edges. Drawing the image in strips, each with only the rings
// that reach it, cut off a little outside it, keeps that product small. The cut edges lie
// outside the strip, so every pixel gets exactly the coverage one path would give it.
constexpr int STRIP_ROWS = 32;
constexpr float STRIP_CUT_MARGIN_PX = 3;  // beyond the outline's half width and its antialiasing

struct Box {
    float left, top, right, bottom;
};

Box ring_box(const MapPoint* first, const MapPoint* last) {
    Box box{first->x, first->y, first->x, first->y};
    for (const MapPoint* p = first; p != last; ++p) {
        box.left = std::min(box.left, p->x);
        box.right = std::max(box.right, p->x);
        box.top = std::min(box.top, p->y);
        box.bottom = std::max(box.bottom, p->y);
    }
    return box;
}

bool outside(const Box& ring, const Box& window) {
    return ring.left > window.right || ring.top > window.bottom || ring.right < window.left ||
           ring.bottom < window.top;
}

QColor to_qcolor(MapColour c, int alpha) { return QColor(c.red, c.green, c.blue, alpha); }

// The rings to draw, thinned, each with its bounding box.
struct VisibleRings {
    std::vector<MapPoint> points;
    std::vector<RingRange> ranges;
    std::vector<Box> boxes;
};

// Every ring inside the culling window and large enough to see, thinned to points at least
// 0.7 px apart.
VisibleRings visible_rings(const WorldRings& rings, const MapRect& region, float sx, float sy) {
    const Box window{region.x - CULL_NEAR * region.width, region.y - CULL_NEAR * region.height,
                     region.x + CULL_FAR * region.width, region.y + CULL_FAR * region.height};
    VisibleRings visible;
    std::vector<MapPoint> kept;  // scratch, reused for every ring
    kept.reserve(256);
    for (const RingRange& range : rings.ranges) {
        if (range.end < range.start || range.end - range.start < 3) continue;
        const MapPoint* first = rings.points.data() + range.start;
        const MapPoint* last = rings.points.data() + range.end;
        const Box box = ring_box(first, last);
        if (outside(box, window)) continue;
        if ((box.right - box.left) * sx < MAP_SMALLEST_RING_PX && (box.bottom - box.top) * sy < MAP_SMALLEST_RING_PX) {
            continue;
        }
        kept.assign(first, first + 1);
        for (const MapPoint* p = first + 1; p != last; ++p) {
            const float dx = (p->x - kept.back().x) * sx;
            const float dy = (p->y - kept.back().y) * sy;
            if (dx * dx + dy * dy >= MAP_THINNING_DISTANCE_SQUARED) kept.push_back(*p);
        }
        if (kept.size() < 3) kept.assign(first, last);
        const auto start = static_cast<std::uint32_t>(visible.points.size());
        visible.points.insert(visible.points.end(), kept.begin(), kept.end());
        visible.ranges.push_back({start, static_cast<std::uint32_t>(visible.points.size())});
        visible.boxes.push_back(box);
    }
    return visible;
}

// Cuts a closed ring to the points whose y passes `keep`, adding the crossings with the line
// y = cut (one side of a horizontal band).
template <class Keep>
void cut_ring(const std::vector<MapPoint>& ring, float cut, Keep keep, std::vector<MapPoint>& out) {
    out.clear();
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const MapPoint& current = ring[i];
        const MapPoint& previous = ring[i == 0 ? ring.size() - 1 : i - 1];
        if (keep(current.y) != keep(previous.y)) {
            const float t = (cut - previous.y) / (current.y - previous.y);
            out.push_back({previous.x + t * (current.x - previous.x), cut});
        }
        if (keep(current.y)) out.push_back(current);
    }
}

void add_ring(QPainterPath& path, const MapPoint* first, const MapPoint* last) {
    if (last - first < 3) return;
    path.moveTo(first->x, first->y);
    for (const MapPoint* p = first + 1; p != last; ++p) path.lineTo(p->x, p->y);
    path.closeSubpath();
}

// The path of the rings that reach the band of map y from top to bottom, cut to it.
QPainterPath band_path(const VisibleRings& rings, float top, float bottom) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    std::vector<MapPoint> ring, upper, band;
    for (std::size_t i = 0; i < rings.ranges.size(); ++i) {
        const Box& box = rings.boxes[i];
        if (box.bottom < top || box.top > bottom) continue;
        const MapPoint* first = rings.points.data() + rings.ranges[i].start;
        const MapPoint* last = rings.points.data() + rings.ranges[i].end;
        if (box.top >= top && box.bottom <= bottom) {
            add_ring(path, first, last);
            continue;
        }
        ring.assign(first, last);
        cut_ring(ring, top, [top](float y) { return y >= top; }, upper);
        cut_ring(upper, bottom, [bottom](float y) { return y <= bottom; }, band);
        add_ring(path, band.data(), band.data() + band.size());
    }
    return path;
}

struct MapStyle {
    QColor fill;
    std::optional<QPen> outline;
};

// Draws rows first_row onward (at most STRIP_ROWS) of the surface through the map transform.
void draw_strip(QImage& surface, int first_row, const VisibleRings& rings, const MapRect& region, float sx,
                float sy, const MapStyle& style) {
    const int rows = std::min(STRIP_ROWS, surface.height() - first_row);
    const float top = region.y + (static_cast<float>(first_row) - STRIP_CUT_MARGIN_PX) / sy;
    const float bottom = region.y + (static_cast<float>(first_row + rows) + STRIP_CUT_MARGIN_PX) / sy;
    const QPainterPath path = band_path(rings, top, bottom);
    if (path.isEmpty()) return;

    QImage strip(surface.scanLine(first_row), surface.width(), rows, surface.bytesPerLine(), surface.format());
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setTransform(QTransform(sx, 0, 0, sy, -sx * region.x, -sy * region.y - static_cast<float>(first_row)));
    painter.fillPath(path, style.fill);
    if (style.outline) painter.strokePath(path, *style.outline);
}

// A transparent premultiplied image. Zeroed memory is transparent, and a large zeroed block
// comes from the system untouched: the pages that nothing is drawn on (the sea) are never
// written, which saves a pass over the whole image.
QImage transparent_surface(int width, int height) {
    constexpr qsizetype bytes_per_pixel = 4;
    const qsizetype bytes_per_line = qsizetype(width) * bytes_per_pixel;
    if (bytes_per_line > std::numeric_limits<qsizetype>::max() / height) return QImage();
    void* pixels = std::calloc(static_cast<std::size_t>(bytes_per_line) * static_cast<std::size_t>(height), 1);
    if (pixels == nullptr) return QImage();
    return QImage(static_cast<uchar*>(pixels), width, height, bytes_per_line, QImage::Format_RGBA8888_Premultiplied,
                  [](void* memory) { std::free(memory); }, pixels);
}

}  // namespace

int map_outline_alpha(float region_width, std::uint8_t colour_alpha) {
    const float fade = (1.0f / std::fmax(region_width, FLT_MIN) - OUTLINE_FADE_START) / OUTLINE_FADE_SPAN;
    const float t = std::fmin(std::fmax(fade, 0.0f), 1.0f);
    // Kept within 0..255 before truncation, so the conversion is always defined.
    return static_cast<int>(std::fmin(std::fmax(t * colour_alpha, 0.0f), 255.0f));
}

QImage render_map_rings(const WorldRings& rings, const MapRect& region, std::uint32_t width,
                        std::uint32_t height, MapColour fill, MapColour outline) {
    const std::uint32_t w = std::max<std::uint32_t>(width, 1);
    const std::uint32_t h = std::max<std::uint32_t>(height, 1);
    if (w > INT_MAX || h > INT_MAX) return QImage();
    QImage surface = transparent_surface(static_cast<int>(w), static_cast<int>(h));
    if (surface.isNull()) return QImage();
    if (!map_rect_is_usable(region)) return surface;

    const float sx = static_cast<float>(w) / region.width;
    const float sy = static_cast<float>(h) / region.height;
    const VisibleRings visible = visible_rings(rings, region, sx, sy);
    if (visible.ranges.empty()) return surface;

    MapStyle style{to_qcolor(fill, fill.alpha), std::nullopt};
    const int outline_alpha = map_outline_alpha(region.width, outline.alpha);
    if (outline_alpha > 0) {
        style.outline = QPen(to_qcolor(outline, outline_alpha), MAP_OUTLINE_WIDTH_PX / sx, Qt::SolidLine,
                             Qt::FlatCap, Qt::RoundJoin);
        style.outline->setMiterLimit(OUTLINE_MITER_LIMIT);
    }
    for (int row = 0; row < surface.height(); row += STRIP_ROWS) draw_strip(surface, row, visible, region, sx, sy, style);
    // QPainter drew straight into the premultiplied RGBA8 image: it is the result as it stands.
    return surface;
}

QImage render_world_map(const MapRect& region, std::uint32_t width, std::uint32_t height, MapColour fill,
                        MapColour outline) {
    return render_map_rings(decode_world_rings(), region, width, height, fill, outline);
}

}  // namespace ostrel
