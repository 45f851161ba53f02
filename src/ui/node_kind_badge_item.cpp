#include "ui/node_kind_badge_item.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace ostrel {
namespace {

constexpr double VIEW_BOX = 24.0;

// The textures of one window's badge drawings, one per look and pixel size. Made on the render
// thread while the UI thread waits; released with the window's scene graph, whose nodes use them.
class BadgeTextures : public QObject {
public:
    explicit BadgeTextures(QQuickWindow* window) : QObject(window) {
        setObjectName(QString::fromLatin1(NAME));
        connect(window, &QQuickWindow::sceneGraphInvalidated, this, &BadgeTextures::release, Qt::DirectConnection);
    }
    ~BadgeTextures() override { release(); }

    // The window's cache, made on the UI thread when a drawing enters the window.
    static void attach(QQuickWindow* window) {
        if (find(window) == nullptr) new BadgeTextures(window);
    }
    static BadgeTextures* find(QQuickWindow* window) {
        // Found by name: the class has no meta-object of its own for findChild to tell it by.
        return static_cast<BadgeTextures*>(
            window->findChild<QObject*>(QString::fromLatin1(NAME), Qt::FindDirectChildrenOnly));
    }

    QSGTexture* texture(QQuickWindow* window, const BadgeLook& look, int pixels) {
        const Key key{static_cast<int>(look.variant), look.fill.rgba(), look.inner.rgba(), look.outline.rgba(),
                      look.stroke, pixels};
        auto found = textures_.find(key);
        if (found == textures_.end()) {
            QSGTexture* made = window->createTextureFromImage(draw_badge(look, pixels), QQuickWindow::TextureCanUseAtlas);
            found = textures_.emplace(key, made).first;
        }
        return found->second;
    }

private:
    static constexpr char NAME[] = "ostrel_badge_textures";
    using Key = std::tuple<int, QRgb, QRgb, QRgb, double, int>;

    void release() {
        for (auto& [key, texture] : textures_) delete texture;
        textures_.clear();
    }

    std::map<Key, QSGTexture*> textures_;
};

// Writes a property's value; false when it already held it (nothing to notify).
template <class T>
bool assign(T& field, const T& value) {
    if (field == value) return false;
    field = value;
    return true;
}

// An 8-bit colour, as the drawing stores it.
QColor channels_8(const QColor& colour) { return QColor::fromRgba(colour.rgba()); }

}  // namespace

int badge_pixels(double size, double device_ratio) {
    const double ratio = device_ratio >= 1 ? device_ratio : 1;
    const double pixels = std::ceil(size * ratio - 1e-9);
    if (!(pixels >= 1)) return 1;  // no size, or NaN
    return pixels < BADGE_MAX_PIXELS ? static_cast<int>(pixels) : BADGE_MAX_PIXELS;
}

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
    if (change == ItemSceneChange && value.window != nullptr) BadgeTextures::attach(value.window);
    // Drawn again at the new screen's resolution.
    if (change == ItemDevicePixelRatioHasChanged) update();
    QQuickItem::itemChange(change, value);
}

// Runs on the render thread while the UI thread waits. Shown pixel for pixel: markers sit at
// fractional places, where filtering would blur the outline and the bars.
QSGNode* NodeKindBadgeDrawing::updatePaintNode(QSGNode* old_node, UpdatePaintNodeData*) {
    auto* node = static_cast<QSGImageNode*>(old_node);
    BadgeTextures* textures = window() ? BadgeTextures::find(window()) : nullptr;
    if (!badge_ || textures == nullptr || width() <= 0 || height() <= 0) {
        delete node;
        return nullptr;
    }
    static constexpr BadgeVariant VARIANTS[] = {BadgeVariant::Residential, BadgeVariant::Datacenter, BadgeVariant::Other};
    const int pixels = badge_pixels(badge_->size(), window()->effectiveDevicePixelRatio());
    QSGTexture* texture = textures->texture(window(), badge_->look(VARIANTS[variant_]), pixels);
    if (node == nullptr) node = window()->createImageNode();
    if (node->texture() != texture) node->setTexture(texture);
    node->setFiltering(QSGTexture::Nearest);
    node->setRect(boundingRect());
    node->setSourceRect(QRectF(QPointF(0, 0), texture->textureSize()));
    return node;
}

void register_node_kind_badge_items() {
    qmlRegisterType<NodeKindBadgeBase>("Ostrel", 1, 0, "NodeKindBadgeBase");
    qmlRegisterType<NodeKindBadgeDrawing>("Ostrel", 1, 0, "NodeKindBadgeDrawing");
}

}  // namespace ostrel
