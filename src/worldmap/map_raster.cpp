#include "worldmap/map_raster.h"

#include "worldmap/map_surface.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>
#include <QTransform>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <latch>
#include <optional>
#include <vector>

#include "common/thread_start.h"

namespace ostrel {
namespace {

constexpr float CULL_NEAR = 0.05f;
constexpr float CULL_FAR = 1.05f;
constexpr float OUTLINE_FADE_START = 1.4f;
constexpr float OUTLINE_FADE_SPAN = 1.6f;
constexpr qreal OUTLINE_MITER_LIMIT = 4;

// The rasteriser walks every edge of a path once per band of rows it renders, and keeps the
// cells of a row in a list it walks for every cell it adds, so one path of the whole world costs
// rows x edges plus the square of the cells in a row. The image is therefore drawn in tiles:
// strips of rows, each with only the rings that reach it, cut off a little outside it, and each
// strip in columns, its rings folded a little outside the column (see fold_ring). The cuts lie
// outside the tile, so no cut edge is drawn. Folding keeps every edge that reaches the tile as
// it is; a strip's cut starts an edge afresh at its crossing, which can move a pixel's coverage
// along that edge by a level or two.
constexpr int STRIP_ROWS = 32;
constexpr int TILE_COLUMNS = 512;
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

// Qt's raster engine blends its native premultiplied ARGB32 in place, but RGBA8 through a fetch,
// a conversion and a store for every span. So the surface is painted as ARGB32 with red and blue
// exchanged in every colour: blending treats each channel alike, so read as RGBA8 the pixels are
// exactly those of painting RGBA8 with the true colours.
constexpr QImage::Format PAINTING_FORMAT = QImage::Format_ARGB32_Premultiplied;
// ARGB32 is a native 32-bit word; RGBA8 bytes read as a little-endian word are ABGR.
static_assert(std::endian::native == std::endian::little);

QColor painting_colour(MapColour c, int alpha) { return QColor(c.blue, c.green, c.red, alpha); }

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

// Cuts a closed ring to the points on the side of the line `axis` = cut that `keep` accepts,
// adding the crossings with that line.
template <class Keep>
void cut_ring(const MapPoint* first, const MapPoint* last, float MapPoint::*axis, float cut, Keep keep,
              std::vector<MapPoint>& out) {
    out.clear();
    const MapPoint* previous = last - 1;
    for (const MapPoint* current = first; current != last; previous = current++) {
        if (keep(current->*axis) != keep(previous->*axis)) {
            const float t = (cut - previous->*axis) / (current->*axis - previous->*axis);
            MapPoint crossing{previous->x + t * (current->x - previous->x), previous->y + t * (current->y - previous->y)};
            crossing.*axis = cut;
            out.push_back(crossing);
        }
        if (keep(current->*axis)) out.push_back(*current);
    }
}

// Folds a closed ring onto one side of the line `axis` = cut, the side `keep` accepts: every
// edge that reaches that side stays exactly as it is (so it is rasterised exactly as in the
// whole ring), and each run of two or more points beyond the line is replaced by the feet of its
// first and last points on the line. The replaced part and its replacement both lie beyond the
// line, so every point on the kept side keeps its even-odd parity.
template <class Keep>
void fold_ring(const MapPoint* first, const MapPoint* last, float MapPoint::*axis, float cut, Keep keep,
               std::vector<MapPoint>& out) {
    out.clear();
    const std::size_t count = static_cast<std::size_t>(last - first);
    const MapPoint* start = std::find_if(first, last, [&](const MapPoint& p) { return keep(p.*axis); });
    if (start == last) return;
    const auto at = [&](std::size_t i) -> const MapPoint& {
        return first[(static_cast<std::size_t>(start - first) + i) % count];
    };
    const auto foot = [&](MapPoint p) {
        p.*axis = cut;
        return p;
    };
    for (std::size_t i = 0; i < count;) {
        if (keep(at(i).*axis)) {
            out.push_back(at(i++));
            continue;
        }
        std::size_t run_end = i;  // the last point of the run beyond the line
        while (run_end + 1 < count && !keep(at(run_end + 1).*axis)) ++run_end;
        out.push_back(at(i));
        if (run_end > i) {
            out.push_back(foot(at(i)));
            out.push_back(foot(at(run_end)));
            out.push_back(at(run_end));
        }
        i = run_end + 1;
    }
}

// Cuts a closed ring to low <= `axis` <= high: at the crossings with those lines (Cutting::at_crossings),
// or folding what lies beyond them onto them (Cutting::folding).
enum class Cutting { at_crossings, folding };

void cut_ring_between(const MapPoint* first, const MapPoint* last, float MapPoint::*axis, float low, float high,
                      Cutting cutting, std::vector<MapPoint>& scratch, std::vector<MapPoint>& out) {
    const auto above_low = [low](float v) { return v >= low; };
    const auto below_high = [high](float v) { return v <= high; };
    if (cutting == Cutting::folding) {
        fold_ring(first, last, axis, low, above_low, scratch);
    } else {
        cut_ring(first, last, axis, low, above_low, scratch);
    }
    out.clear();
    if (scratch.empty()) return;
    const MapPoint* begin = scratch.data();
    const MapPoint* end = begin + scratch.size();
    if (cutting == Cutting::folding) {
        fold_ring(begin, end, axis, high, below_high, out);
    } else {
        cut_ring(begin, end, axis, high, below_high, out);
    }
}

void add_ring(QPainterPath& path, const MapPoint* first, const MapPoint* last) {
    if (last - first < 3) return;
    path.moveTo(first->x, first->y);
    for (const MapPoint* p = first + 1; p != last; ++p) path.lineTo(p->x, p->y);
    path.closeSubpath();
}

void add_piece(VisibleRings& pieces, const MapPoint* first, const MapPoint* last) {
    if (last - first < 3) return;
    const auto start = static_cast<std::uint32_t>(pieces.points.size());
    pieces.points.insert(pieces.points.end(), first, last);
    pieces.ranges.push_back({start, static_cast<std::uint32_t>(pieces.points.size())});
    pieces.boxes.push_back(ring_box(first, last));
}

// The rings that reach the window of map coordinates along `axis` from low to high, those
// that cross its sides cut to it.
VisibleRings cut_rings(const VisibleRings& rings, float MapPoint::*axis, float low, float high, Cutting cutting) {
    VisibleRings pieces;
    std::vector<MapPoint> scratch, piece;
    const bool along_y = axis == &MapPoint::y;
    for (std::size_t i = 0; i < rings.ranges.size(); ++i) {
        const Box& box = rings.boxes[i];
        const float box_low = along_y ? box.top : box.left;
        const float box_high = along_y ? box.bottom : box.right;
        if (box_high < low || box_low > high) continue;
        const MapPoint* first = rings.points.data() + rings.ranges[i].start;
        const MapPoint* last = rings.points.data() + rings.ranges[i].end;
        if (box_low >= low && box_high <= high) {
            add_piece(pieces, first, last);
            continue;
        }
        cut_ring_between(first, last, axis, low, high, cutting, scratch, piece);
        add_piece(pieces, piece.data(), piece.data() + piece.size());
    }
    return pieces;
}

QPainterPath rings_path(const VisibleRings& rings) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (const RingRange& range : rings.ranges) {
        add_ring(path, rings.points.data() + range.start, rings.points.data() + range.end);
    }
    return path;
}

struct MapStyle {
    QColor fill;
    std::optional<QPen> outline;
};

// Draws a tile of the surface through the map transform, with the rings cut to the tile (and
// STRIP_CUT_MARGIN_PX around it).
void draw_tile(QImage& surface, const QRect& tile, const VisibleRings& strip_rings, const MapRect& region, float sx,
               float sy, const MapStyle& style) {
    const float left = region.x + (static_cast<float>(tile.left()) - STRIP_CUT_MARGIN_PX) / sx;
    const float right = region.x + (static_cast<float>(tile.left() + tile.width()) + STRIP_CUT_MARGIN_PX) / sx;
    const QPainterPath path = rings_path(cut_rings(strip_rings, &MapPoint::x, left, right, Cutting::folding));
    if (path.isEmpty()) return;

    QImage image(surface.scanLine(tile.top()) + qsizetype(tile.left()) * 4, tile.width(), tile.height(),
                 surface.bytesPerLine(), PAINTING_FORMAT);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The x offset in double: the float product plus a whole number of columns stays exact.
    painter.setTransform(QTransform(sx, 0, 0, sy, qreal(-sx * region.x) - tile.left(),
                                    -sy * region.y - static_cast<float>(tile.top())));
    painter.fillPath(path, style.fill);
    if (style.outline) painter.strokePath(path, *style.outline);
}

// Makes `count` rows of the surface from `first` on transparent.
void clear_rows(QImage& surface, int first, int count) {
    std::memset(surface.scanLine(first), 0, static_cast<std::size_t>(surface.bytesPerLine()) * static_cast<std::size_t>(count));
}

// Clears rows first_row onward (at most STRIP_ROWS) of the surface and draws them, tile by tile.
// Clearing just before drawing keeps those rows in the cache for the painter.
void draw_strip(QImage& surface, int first_row, const VisibleRings& rings, const MapRect& region, float sx,
                float sy, const MapStyle& style) {
    const int rows = std::min(STRIP_ROWS, surface.height() - first_row);
    clear_rows(surface, first_row, rows);
    const float top = region.y + (static_cast<float>(first_row) - STRIP_CUT_MARGIN_PX) / sy;
    const float bottom = region.y + (static_cast<float>(first_row + rows) + STRIP_CUT_MARGIN_PX) / sy;
    const VisibleRings strip_rings = cut_rings(rings, &MapPoint::y, top, bottom, Cutting::at_crossings);
    if (strip_rings.ranges.empty()) return;
    for (int column = 0; column < surface.width(); column += TILE_COLUMNS) {
        const QRect tile(column, first_row, std::min(TILE_COLUMNS, surface.width() - column), rows);
        draw_tile(surface, tile, strip_rings, region, sx, sy, style);
    }
}

// One worker of a render, run by a thread of Qt's pool while the caller waits. The pool passes
// the task on under locks of its own that the thread sanitizer cannot see into, so the
// hand-over is made through latches of ours in both directions: everything the caller wrote
// before hand_over() is ordered before the work (the task reads nothing of its own before that
// latch opens), and the work before the shared done latch lets the caller go on. Qt reads
// autoDelete() before run(), so the task may live on the caller's stack.
template <class Work>
class PoolTask final : public QRunnable {
public:
    PoolTask(Work& work, std::latch& done) : work_(work), done_(done) { setAutoDelete(false); }
    void run() override {
        handed_over_.wait();
        prepare_this_thread();
        work_();
        done_.count_down();
    }
    void hand_over() { handed_over_.count_down(); }

private:
    Work& work_;
    std::latch& done_;
    std::latch handed_over_{1};
};

// Qt's raster engine hands large batches of spans to the global thread pool and waits for them,
// unless it already runs on a thread of that pool: the hand-offs cost more than they gain on a
// busy or single core. So the work runs on threads of the pool while this thread waits, each of
// them keeping its spans to itself: one reserved thread, which starts even when the pool is full,
// and up to `helpers` more that the pool has free now. Each runs `work` once; the workers share
// out the strips among themselves, so a helper that finds nothing left simply ends.
template <class Work>
void run_on_pool_threads(int helpers, Work work) {
    QThreadPool* pool = QThreadPool::globalInstance();
    if (pool->contains(QThread::currentThread())) {
        work();
        return;
    }
    using Task = PoolTask<Work>;
    std::latch done{1 + helpers};
    std::vector<std::optional<Task>> tasks(static_cast<std::size_t>(1 + helpers));
    for (auto& task : tasks) {
        task.emplace(work, done);
        task->hand_over();
    }
    pool->reserveThread();
    pool->startOnReservedThread(&*tasks[0]);
    // A helper the pool cannot take now counts itself off at once.
    for (std::size_t i = 1; i < tasks.size(); ++i) {
        if (!pool->tryStart(&*tasks[i])) done.count_down();
    }
    done.wait();
}

// Helpers beyond the reserved thread: strips are independent, each drawn by one thread.
int drawing_helpers(int strips) {
    const int threads = std::min(QThreadPool::globalInstance()->maxThreadCount(), strips);
    return std::max(threads - 1, 0);
}

}  // namespace

int map_outline_alpha(float region_width, std::uint8_t colour_alpha) {
    const float fade = (1.0f / std::fmax(region_width, FLT_MIN) - OUTLINE_FADE_START) / OUTLINE_FADE_SPAN;
    const float t = std::fmin(std::fmax(fade, 0.0f), 1.0f);
    // Kept within 0..255 before truncation, so the conversion is always defined.
    return static_cast<int>(std::fmin(std::fmax(t * colour_alpha, 0.0f), 255.0f));
}

QImage render_map_rings(const WorldRings& rings, const MapRect& region, std::uint32_t width,
                        std::uint32_t height, MapColour fill, MapColour outline, const std::atomic<bool>* stop) {
    const std::uint32_t w = std::max<std::uint32_t>(width, 1);
    const std::uint32_t h = std::max<std::uint32_t>(height, 1);
    if (w > INT_MAX || h > INT_MAX) return QImage();
    QImage surface = uncleared_surface(static_cast<int>(w), static_cast<int>(h));
    if (surface.isNull()) return QImage();
    if (!map_rect_is_usable(region)) {
        clear_rows(surface, 0, surface.height());
        return surface;
    }

    const float sx = static_cast<float>(w) / region.width;
    const float sy = static_cast<float>(h) / region.height;
    const VisibleRings visible = visible_rings(rings, region, sx, sy);
    if (visible.ranges.empty()) {
        clear_rows(surface, 0, surface.height());
        return surface;
    }

    MapStyle style{painting_colour(fill, fill.alpha), std::nullopt};
    const int outline_alpha = map_outline_alpha(region.width, outline.alpha);
    if (outline_alpha > 0) {
        style.outline = QPen(painting_colour(outline, outline_alpha), MAP_OUTLINE_WIDTH_PX / sx, Qt::SolidLine,
                             Qt::FlatCap, Qt::RoundJoin);
        style.outline->setMiterLimit(OUTLINE_MITER_LIMIT);
    }
    // Strips are drawn in any order and on any worker: each writes only its own rows, and the
    // rings, region and style are only read.
    const int strips = (surface.height() + STRIP_ROWS - 1) / STRIP_ROWS;
    std::atomic<int> next_strip{0};
    run_on_pool_threads(drawing_helpers(strips), [&] {
        for (int strip = next_strip++; strip < strips; strip = next_strip++) {
            if (stop != nullptr && stop->load(std::memory_order_relaxed)) return;
            draw_strip(surface, strip * STRIP_ROWS, visible, region, sx, sy, style);
        }
    });
    // QPainter drew straight into the pixels of the premultiplied RGBA8 image (see PAINTING_FORMAT).
    return surface;
}

QImage render_world_map(const MapRect& region, std::uint32_t width, std::uint32_t height, MapColour fill,
                        MapColour outline, const std::atomic<bool>* stop) {
    return render_map_rings(decode_world_rings(), region, width, height, fill, outline, stop);
}

}  // namespace ostrel
