/*
 * Shows one colour as an anti-aliased ellipse that fills the item. A new colour or size requests a
 * repaint, and updatePaintNode then looks the drawing up in the window's texture store by colour
 * and pixel size, with draw_round_dot supplying the image.
 */
#include "ui/round_dot_item.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGTexture>

#include "ui/window_textures.h"

namespace ostrel {

QImage draw_round_dot(const QColor& colour, int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and the ellipse leaves the corners unpainted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(0, 0, width, height));
    return image;
}

RoundDot::RoundDot(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents, true); }

void RoundDot::set_color(const QColor& colour) {
    if (colour == color_) return;
    color_ = colour;
    update();
    emit color_changed();
}

void RoundDot::itemChange(ItemChange change, const ItemChangeData& value) {
    follow_drawing_window(*this, change, value);
    QQuickItem::itemChange(change, value);
}

void RoundDot::geometryChange(const QRectF& new_geometry, const QRectF& old_geometry) {
    // A mere move needs no new drawing, since the key holds pixel counts but no position.
    if (new_geometry.size() != old_geometry.size()) update();
    QQuickItem::geometryChange(new_geometry, old_geometry);
}

// Runs on the render thread while the UI thread waits.
QSGNode* RoundDot::updatePaintNode(QSGNode* old_node, UpdatePaintNodeData*) {
    WindowTextures* textures = window() ? WindowTextures::find(window()) : nullptr;
    if (textures == nullptr || width() <= 0 || height() <= 0 || color_.alpha() == 0) {
        delete old_node;
        return nullptr;
    }
    const double ratio = window()->effectiveDevicePixelRatio();
    const int pixels_x = drawing_pixels(width(), ratio);
    const int pixels_y = drawing_pixels(height(), ratio);
    const QColor colour = color_;
    // Width and height enter separately, so a 16 x 8 item gets its own ellipse rather than a
    // stretched circle. The zeros fill fields a dot does not use.
    const DrawingKey key{DrawingKind::RoundDot, 0, colour.rgba(), 0, 0, 0, pixels_x, pixels_y};
    QSGTexture* texture =
        textures->texture(window(), key, [&] { return draw_round_dot(colour, pixels_x, pixels_y); });
    return drawing_node(*this, old_node, texture);
}

}  // namespace ostrel
