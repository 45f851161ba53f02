/*
 * Turns an image id into a badge look and paints that look at the width Qt Quick asks for.
 * requestImage parses the id first, and only a complete look goes on to draw_badge, which paints
 * the dot in pixels and the other two shapes in 24-unit coordinates on a scaled painter. A
 * malformed id ends as a null image. No state is kept between requests, so the result depends on
 * the id and the requested width alone.
 */
#include "ui/badge_image_provider.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace ostrel {
namespace {

constexpr double VIEW_BOX = 24.0;
constexpr int DEFAULT_PIXELS = 24;
// Bounds the memory of one request: 512 x 512 pixels of four bytes each take 1 MiB.
constexpr int MAX_PIXELS = 512;
constexpr double DISC_SIDE = 0.62;

std::optional<BadgeVariant> parse_variant(const QString& text) {
    if (text == QLatin1String("residential")) return BadgeVariant::Residential;
    if (text == QLatin1String("datacenter")) return BadgeVariant::Datacenter;
    if (text == QLatin1String("other")) return BadgeVariant::Other;
    return std::nullopt;
}

// Qt reads eight digits after '#' as AARRGGBB, so "80ff0000" is a half-transparent red. The length
// test also refuses shorter and longer forms that QColor itself accepts, such as three digits.
std::optional<QColor> parse_colour(const QString& hex) {
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    for (const QChar c : hex) {
        // toLatin1 gives 0 for a character outside Latin-1, which is no hexadecimal digit. The
        // cast keeps the argument of isxdigit from being negative.
        if (!std::isxdigit(static_cast<unsigned char>(c.toLatin1()))) return std::nullopt;
    }
    const QColor colour = QColor::fromString(QLatin1Char('#') + hex);
    if (!colour.isValid()) return std::nullopt;
    return colour;
}

QPolygonF polygon(std::initializer_list<QPointF> points) { return QPolygonF(QList<QPointF>(points)); }

QPainterPath house() {
    QPainterPath path;
    path.addPolygon(polygon({{12, 2.6}, {22.2, 11.4}, {19, 11.4}, {19, 21.4}, {5, 21.4}, {5, 11.4}, {1.8, 11.4}}));
    path.closeSubpath();
    return path;
}

QPainterPath box() {
    QPainterPath path;
    path.addPolygon(polygon({{3.4, 3.2}, {20.6, 3.2}, {20.6, 20.8}, {3.4, 20.8}}));
    path.closeSubpath();
    return path;
}

QPainterPath bars() {
    QPainterPath path;
    path.addRect(QRectF(QPointF(6.8, 8.0), QPointF(17.2, 9.6)));
    path.addRect(QRectF(QPointF(6.8, 14.4), QPointF(17.2, 16.0)));
    return path;
}

// A path filled, then outlined with the stroke centred on its edge, as the shapes draw.
void fill_and_outline(QPainter& painter, const QPainterPath& path, const BadgeLook& look) {
    painter.fillPath(path, look.fill);
    if (look.stroke <= 0) return;
    QPen pen(look.outline, look.stroke, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    pen.setMiterLimit(4);
    painter.strokePath(path, pen);
}

// The dot: the outline lies inside the dot's edge and the fill inside the outline.
void draw_disc(QPainter& painter, const BadgeLook& look, int pixels) {
    const QRectF disc = badge_disc_rect(pixels);
    // Pixels, not view-box units, because the painter is unscaled for the dot: a stroke of 2 at 36
    // pixels gives 3.
    const double border = look.stroke > 0 ? look.stroke * pixels / VIEW_BOX : 0;
    painter.setPen(Qt::NoPen);
    if (border > 0) {
        painter.setBrush(look.outline);
        painter.drawEllipse(disc);
    }
    const QRectF inside = disc.adjusted(border, border, -border, -border);
    if (inside.width() <= 0) return;
    if (border > 0) {
        // The fill replaces the outline's colour where it lies, as a bordered rectangle draws.
        QPainterPath ring;
        ring.addEllipse(inside);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillPath(ring, look.fill);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        return;
    }
    painter.setBrush(look.fill);
    painter.drawEllipse(inside);
}

}  // namespace

std::optional<BadgeLook> parse_badge_id(const QString& id) {
    // The split keeps empty parts, so a doubled slash does not shift the later fields: the empty
    // colour is refused by its length. A trailing slash makes a sixth part and fails the count.
    const QStringList parts = id.split(QLatin1Char('/'));
    if (parts.size() != 5) return std::nullopt;
    const auto variant = parse_variant(parts[0]);
    const auto fill = parse_colour(parts[1]);
    const auto inner = parse_colour(parts[2]);
    const auto outline = parse_colour(parts[3]);
    bool ok = false;
    const double stroke = parts[4].toDouble(&ok);
    if (!variant || !fill || !inner || !outline || !ok || !std::isfinite(stroke)) return std::nullopt;
    return BadgeLook{*variant, *fill, *inner, *outline, stroke};
}

QRectF badge_disc_rect(double size) {
    const double side = size * DISC_SIDE;
    // Half of what the dot leaves free goes on each side: for size 100 the side is 62 and the
    // offset 19.
    const double offset = (size - side) * 0.5;
    return {offset, offset, side, side};
}

QImage draw_badge(const BadgeLook& look, int pixels) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (look.variant == BadgeVariant::Other) {
        draw_disc(painter, look, pixels);
        return image;
    }
    painter.scale(pixels / VIEW_BOX, pixels / VIEW_BOX);
    if (look.variant == BadgeVariant::Residential) {
        fill_and_outline(painter, house(), look);
    } else {
        fill_and_outline(painter, box(), look);
        painter.fillPath(bars(), look.inner);  // over the box, never outlined
    }
    return image;
}

BadgeImageProvider::BadgeImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage BadgeImageProvider::requestImage(const QString& id, QSize* size, const QSize& requested_size) {
    const std::optional<BadgeLook> look = parse_badge_id(id);
    QImage image;
    if (look) {
        // The badge is square, so the width alone decides its size and a requested height is
        // ignored.
        const int asked = requested_size.width() > 0 ? requested_size.width() : DEFAULT_PIXELS;
        image = draw_badge(*look, std::clamp(asked, 1, MAX_PIXELS));
    }
    if (size != nullptr) *size = image.size();
    return image;
}

}  // namespace ostrel
