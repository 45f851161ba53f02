#include "ui/map_image_item.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

#include "ui/list_records.h"

namespace ostrel {

MapImageItem::MapImageItem(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents, true); }

void MapImageItem::set_image(const QImage& image) {
    if (same_image(image_, image)) return;
    image_ = image;
    image_dirty_ = true;
    update();
    emit image_changed();
}

void MapImageItem::set_smooth_scaling(bool smooth) {
    if (smooth_scaling_ == smooth) return;
    smooth_scaling_ = smooth;
    update();
    emit smooth_scaling_changed();
}

// Runs on the render thread while the UI thread is blocked, so image_ may be read here.
QSGNode* MapImageItem::updatePaintNode(QSGNode* old_node, UpdatePaintNodeData*) {
    auto* node = static_cast<QSGImageNode*>(old_node);
    if (image_.isNull() || width() <= 0 || height() <= 0) {
        delete node;
        image_dirty_ = true;  // a later image needs a fresh node and texture
        return nullptr;
    }
    if (node == nullptr) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        image_dirty_ = true;
    }
    if (image_dirty_) {
        node->setTexture(window()->createTextureFromImage(image_));
        image_dirty_ = false;
    }
    const auto filtering = smooth_scaling_ ? QSGTexture::Linear : QSGTexture::Nearest;
    node->setFiltering(filtering);
    node->setRect(boundingRect());
    node->setSourceRect(QRectF(QPointF(0, 0), image_.size()));
    return node;
}

void register_map_image_item() { qmlRegisterType<MapImageItem>("Ostrel", 1, 0, "MapImage"); }

}  // namespace ostrel
