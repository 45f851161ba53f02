#pragma once
// The node-kind badge's drawings: a house, a box with two bars or a dot, painted into a square
// image. Each look is drawn once per window and pixel size and shared by every badge that
// shows it (node_kind_badge_item.h): a map of a thousand markers shows a thousand copies of a
// few small textures, which the scene graph draws together, instead of a thousand paths.

#include <QColor>
#include <QImage>
#include <QRectF>

namespace ostrel {

enum class BadgeVariant { Residential, Datacenter, Other };

struct BadgeLook {
    BadgeVariant variant = BadgeVariant::Other;
    QColor fill;     // the shape
    QColor inner;    // the datacenter's two bars
    QColor outline;  // the outline, drawn when stroke > 0
    double stroke = 0;  // outline width in units of the 24 x 24 view box
};

// The dot of a badge of any kind but the two: a square of side 0.62 x size, centred.
QRectF badge_disc_rect(double size);

// The look drawn into a transparent square of `pixels` pixels (premultiplied ARGB): the paths
// in the 24 x 24 view box scaled to the square, anti-aliased; the dot with its outline inside
// its own edge.
QImage draw_badge(const BadgeLook& look, int pixels);

}  // namespace ostrel
