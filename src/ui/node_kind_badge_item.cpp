#include "ui/node_kind_badge_item.h"

#include <QQuickWindow>
#include <QSGTexture>

#include "ui/assign.h"
#include "ui/window_textures.h"

namespace ostrel {
namespace {

constexpr double VIEW_BOX = 24.0;

// An 8-bit colour, as the drawing stores it.
QColor channels_8(const QColor& colour) { return QColor::fromRgba(colour.rgba()); }

}  // namespace

NodeKindBadgeBase::NodeKindBadgeBase(QQuickItem* parent) : QQuickItem(parent) { setSize(QSizeF(size_, size_)); }

void NodeKindBadgeBase::set_kind(int kind) {
    if (assign(kind_, kind)) emit kind_changed();
}

void NodeKindBadgeBase::set_size(double size) {
    if (!assign(size_, size)) return;
    setSize(QSizeF(size_, size_));
    emit look_changed();
}

void NodeKindBadgeBase::set_glyph_color(const QColor& colour) {
    if (assign(glyph_color_, colour)) emit look_changed();
}

void NodeKindBadgeBase::set_cutout_color(const QColor& colour) {
    if (assign(cutout_color_, colour)) emit look_changed();
}

void NodeKindBadgeBase::set_outlined(bool outlined) {
    if (assign(outlined_, outlined)) emit look_changed();
}

QColor NodeKindBadgeBase::fill_colour() const { return outlined_ ? QColor(Qt::black) : glyph_color_; }

QColor NodeKindBadgeBase::inner_colour() const { return outlined_ ? QColor(Qt::white) : cutout_color_; }

QColor NodeKindBadgeBase::outline_colour() const { return outlined_ ? QColor(Qt::white) : QColor(Qt::transparent); }

double NodeKindBadgeBase::outline_width() const { return outlined_ ? size_ / 9 : 0; }

BadgeLook NodeKindBadgeBase::look(BadgeVariant variant) const {
    const double stroke = outlined_ && size_ > 0 ? outline_width() * VIEW_BOX / size_ : -1;
    return BadgeLook{variant, channels_8(fill_colour()), channels_8(inner_colour()), channels_8(outline_colour()),
                     stroke};
}

NodeKindBadgeDrawing::NodeKindBadgeDrawing(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents, true);
}

void NodeKindBadgeDrawing::set_host(NodeKindBadgeBase* badge) {
    if (badge == badge_) return;
    if (badge_) disconnect(badge_, nullptr, this, nullptr);
    badge_ = badge;
    if (badge_) connect(badge_, &NodeKindBadgeBase::look_changed, this, &NodeKindBadgeDrawing::follow_badge);
    follow_badge();
    emit host_changed();
}

void NodeKindBadgeDrawing::set_variant(Variant variant) {
    if (variant == variant_) return;
    variant_ = variant;
    update();
    emit variant_changed();
}

// The drawing fills the badge's square.
void NodeKindBadgeDrawing::follow_badge() {
    const double side = badge_ ? badge_->size() : 0;
    setSize(QSizeF(side, side));
    update();
}

void NodeKindBadgeDrawing::itemChange(ItemChange change, const ItemChangeData& value) {
    follow_drawing_window(*this, change, value);
    QQuickItem::itemChange(change, value);
}

// Runs on the render thread while the UI thread waits.
QSGNode* NodeKindBadgeDrawing::updatePaintNode(QSGNode* old_node, UpdatePaintNodeData*) {
    WindowTextures* textures = window() ? WindowTextures::find(window()) : nullptr;
    if (!badge_ || textures == nullptr || width() <= 0 || height() <= 0) {
        delete old_node;
        return nullptr;
    }
    static constexpr BadgeVariant VARIANTS[] = {BadgeVariant::Residential, BadgeVariant::Datacenter, BadgeVariant::Other};
    const int pixels = drawing_pixels(badge_->size(), window()->effectiveDevicePixelRatio());
    const BadgeLook look = badge_->look(VARIANTS[variant_]);
    const DrawingKey key{DrawingKind::NodeKindBadge, static_cast<int>(look.variant), look.fill.rgba(), look.inner.rgba(),
                         look.outline.rgba(), look.stroke, pixels, pixels};
    QSGTexture* texture = textures->texture(window(), key, [&] { return draw_badge(look, pixels); });
    return drawing_node(*this, old_node, texture);
}

}  // namespace ostrel
