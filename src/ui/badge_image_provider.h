#pragma once
// The node-kind badge's drawings as QML image sources,
// "image://badges/<variant>/<fill>/<inner>/<outline>/<stroke>". Each look is drawn once, at
// the pixel size asked, and shared by every badge that shows it: a map of a thousand markers
// shows a thousand copies of a few small textures, which the scene graph draws together,
// instead of a thousand paths of its own.

#include <QColor>
#include <QImage>
#include <QQuickImageProvider>
#include <QRectF>

#include <optional>

namespace ostrel {

inline constexpr const char* BADGE_PROVIDER_NAME = "badges";

enum class BadgeVariant { Residential, Datacenter, Other };

struct BadgeLook {
    BadgeVariant variant = BadgeVariant::Other;
    QColor fill;     // the shape
    QColor inner;    // the datacenter's two bars
    QColor outline;  // the outline, drawn when stroke > 0
    double stroke = 0;  // outline width in units of the 24 x 24 view box
};

// The look an image id names: variant ("residential", "datacenter", "other"), then the fill,
// bar and outline colours as hexadecimal RRGGBB or AARRGGBB, then the outline width in view-box
// units, separated by '/'. None when any part is malformed.
std::optional<BadgeLook> parse_badge_id(const QString& id);

// The dot of a badge of any kind but the two: a square of side 0.62 x size, centred.
QRectF badge_disc_rect(double size);

// The look drawn into a transparent square of `pixels` pixels (premultiplied ARGB): the paths
// in the 24 x 24 view box scaled to the square, anti-aliased; the dot with its outline inside
// its own edge.
QImage draw_badge(const BadgeLook& look, int pixels);

class BadgeImageProvider : public QQuickImageProvider {
public:
    BadgeImageProvider();

    // The look of `id` at the requested width (24 pixels when none is asked, at most 512); a
    // null image for an id that names no look.
    QImage requestImage(const QString& id, QSize* size, const QSize& requested_size) override;
};

}  // namespace ostrel
