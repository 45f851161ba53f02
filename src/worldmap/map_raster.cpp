#include "worldmap/map_raster.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTransform>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <vector>

namespace ostrel {
namespace {

constexpr float CULL_NEAR = 0.05f;
constexpr float CULL_FAR = 1.05f;
constexpr float OUTLINE_FADE_START = 1.4f;
constexpr float OUTLINE_FADE_SPAN = 1.6f;
constexpr qreal OUTLINE_MITER_LIMIT = 4;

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

// Builds one path of every ring that is inside the culling window and large enough to see,
// thinned to points at least 0.7 px apart. `kept` is scratch space reused across rings.
QPainterPath visible_rings_path(const WorldRings& rings, const MapRect& region, float sx, float sy) {
    const Box window{region.x - CULL_NEAR * region.width, region.y - CULL_NEAR * region.height,
                     region.x + CULL_FAR * region.width, region.y + CULL_FAR * region.height};
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    std::vector<MapPoint> kept;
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
        path.moveTo(kept[0].x, kept[0].y);
        for (std::size_t i = 1; i < kept.size(); ++i) path.lineTo(kept[i].x, kept[i].y);
        path.closeSubpath();
    }
    return path;
}

}  // namespace

int map_outline_alpha(float region_width, std::uint8_t colour_alpha) {
    const float fade = (1.0f / std::fmax(region_width, FLT_MIN) - OUTLINE_FADE_START) / OUTLINE_FADE_SPAN;
    const float t = std::fmin(std::fmax(fade, 0.0f), 1.0f);  // a NaN width gives no outline
    return static_cast<int>(std::fmin(std::fmax(t * colour_alpha, 0.0f), 255.0f));
}

QImage render_map_rings(const WorldRings& rings, const MapRect& region, std::uint32_t width,
                        std::uint32_t height, MapColour fill, MapColour outline) {
    const std::uint32_t w = std::max<std::uint32_t>(width, 1);
    const std::uint32_t h = std::max<std::uint32_t>(height, 1);
    if (w > INT_MAX || h > INT_MAX) return QImage();
    QImage surface(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGBA8888_Premultiplied);
    if (surface.isNull()) return QImage();
    surface.fill(Qt::transparent);
    if (!map_rect_is_usable(region)) return surface;

    const float sx = static_cast<float>(w) / region.width;
    const float sy = static_cast<float>(h) / region.height;
    const QPainterPath path = visible_rings_path(rings, region, sx, sy);
    if (path.isEmpty()) return surface;

    QPainter painter(&surface);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setTransform(QTransform(sx, 0, 0, sy, -sx * region.x, -sy * region.y));
    painter.fillPath(path, to_qcolor(fill, fill.alpha));

    const int outline_alpha = map_outline_alpha(region.width, outline.alpha);
    if (outline_alpha > 0) {
        QPen pen(to_qcolor(outline, outline_alpha), MAP_OUTLINE_WIDTH_PX / sx, Qt::SolidLine, Qt::FlatCap,
                 Qt::RoundJoin);
        pen.setMiterLimit(OUTLINE_MITER_LIMIT);
        painter.strokePath(path, pen);
    }
    painter.end();
    // QPainter drew straight into the premultiplied RGBA8 image: it is the result as it stands.
    return surface;
}

QImage render_world_map(const MapRect& region, std::uint32_t width, std::uint32_t height, MapColour fill,
                        MapColour outline) {
    return render_map_rings(decode_world_rings(), region, width, height, fill, outline);
}

}  // namespace ostrel
