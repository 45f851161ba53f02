#include "ui/map_image_item.h"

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

// Runs on the render thread while the UI thread is blocked, so image_ may be read here. A new
// image gets a new node: the node owns its texture and frees it with itself.
QSGNode* MapImageItem::updatePaintNode(QSGNode* old_node, UpdatePaintNodeData*) {
    auto* node = static_cast<QSGImageNode*>(old_node);
    if (image_dirty_ || image_.isNull() || width() <= 0 || height() <= 0) {
        delete node;
        node = nullptr;
    }
    if (image_.isNull() || width() <= 0 || height() <= 0) {
        image_dirty_ = true;  // a later size or image needs a fresh node
        return nullptr;
    }
    if (node == nullptr) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setTexture(window()->createTextureFromImage(image_));
        image_dirty_ = false;
    }
    node->setFiltering(QSGTexture::Linear);
    node->setRect(boundingRect());
    node->setSourceRect(QRectF(QPointF(0, 0), image_.size()));
    return node;
}

}  // namespace ostrel
