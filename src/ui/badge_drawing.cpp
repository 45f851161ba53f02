/*
 * Paints one badge look into a new square image. draw_badge chooses by variant between two
 * coordinate systems: the dot is laid out directly in pixels, while the house and the box with
 * bars are built in 24-unit coordinates on a painter scaled to the image. Later painting covers
 * earlier painting, so outlines and bars follow the fill they lie on, and the dot's outline goes
 * down before its fill. No state is kept between calls.
 */
#include "ui/badge_drawing.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

#include <cmath>

namespace ostrel {
namespace {

constexpr double VIEW_BOX = 24.0;
constexpr double DISC_SIDE = 0.62;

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
    // The painter is not scaled for the dot, so the outline width is turned from view-box units
    // into pixels here: a stroke of 1.5 at 48 pixels gives 3.
    const double border = look.stroke > 0 ? look.stroke * pixels / VIEW_BOX : 0;
    painter.setPen(Qt::NoPen);
    if (border > 0) {
        painter.setBrush(look.outline);
        painter.drawEllipse(disc);
    }
    const QRectF inside = disc.adjusted(border, border, -border, -border);
    // An outline wider than half the dot's side leaves no room for a fill: at 24 pixels the side
    // is 14.88, so a border of 7.5 ends here.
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

QRectF badge_disc_rect(double size) {
    const double side = size * DISC_SIDE;
    const double offset = (size - side) * 0.5;
    return {offset, offset, side, side};
}

QImage draw_badge(const BadgeLook& look, int pixels) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the shapes do not cover the corners, so the square is
    // cleared first.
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

}  // namespace ostrel
