/*
 * Turns a kind, a size and two colours into a small textured icon. The setters emit a signal when
 * their value really changed, and the constructor ties those signals to update(). The repaint then
 * reaches updatePaintNode, which condenses the inputs through look() into a key and asks the
 * window's texture store for the matching drawing.
 */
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

// Any change of the kind or the look is drawn again.
NodeKindBadgeBase::NodeKindBadgeBase(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents, true);
    setSize(QSizeF(size_, size_));
    connect(this, &NodeKindBadgeBase::kind_changed, this, &QQuickItem::update);
    connect(this, &NodeKindBadgeBase::look_changed, this, &QQuickItem::update);
}

void NodeKindBadgeBase::set_kind(int kind) {
    if (assign(kind_, kind)) emit kind_changed();
}

// Kind 0, the default, and kind 3 both give Other: a switch between them repaints, but arrives at
// the same key and so the same texture.
BadgeVariant NodeKindBadgeBase::variant_of(int kind) {
    switch (kind) {
    case 1: return BadgeVariant::Residential;
    case 2: return BadgeVariant::Datacenter;
    default: return BadgeVariant::Other;
    }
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

BadgeLook NodeKindBadgeBase::look() const {
    // At size 18 the outline is 2 wide, and 2 * 24 / 18 gives about 2.67 view box units; the size
    // cancels out, so other sizes give the same. The size_ > 0 test prevents a division by zero,
    // and -1 goes out when there is no outline.
    const double stroke = outlined_ && size_ > 0 ? outline_width() * VIEW_BOX / size_ : -1;
    return BadgeLook{variant_of(kind_), channels_8(fill_colour()), channels_8(inner_colour()), channels_8(outline_colour()),
                     stroke};
}

void NodeKindBadgeBase::itemChange(ItemChange change, const ItemChangeData& value) {
    follow_drawing_window(*this, change, value);
    QQuickItem::itemChange(change, value);
}

// Runs on the render thread while the UI thread waits.
QSGNode* NodeKindBadgeBase::updatePaintNode(QSGNode* old_node, UpdatePaintNodeData*) {
    WindowTextures* textures = window() ? WindowTextures::find(window()) : nullptr;
    if (textures == nullptr || width() <= 0 || height() <= 0) {
        // The old node belongs to this call: returning nullptr without deleting it would leak it.
        delete old_node;
        return nullptr;
    }
    const int pixels = drawing_pixels(size_, window()->effectiveDevicePixelRatio());
    const BadgeLook look = this->look();
    // Everything draw_badge is given must be in the key, or two different looks would share one
    // texture.
    const DrawingKey key{DrawingKind::NodeKindBadge, static_cast<int>(look.variant), look.fill.rgba(), look.inner.rgba(),
                         look.outline.rgba(), look.stroke, pixels, pixels};
    QSGTexture* texture = textures->texture(window(), key, [&] { return draw_badge(look, pixels); });
    return drawing_node(*this, old_node, texture);
}

}  // namespace ostrel
