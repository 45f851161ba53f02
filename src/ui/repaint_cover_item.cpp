#include "ui/repaint_cover_item.h"

#include <QQuickWindow>
#include <QSGRectangleNode>
#include <QSGRendererInterface>

namespace ostrel {
namespace {

// Beyond any canvas: the clip of the items it lies in cuts it to the canvas.
constexpr double REACH = 1e6;

}  // namespace

RepaintCover::RepaintCover(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents, true);
    setPosition(QPointF(-REACH, -REACH));
    setSize(QSizeF(2 * REACH, 2 * REACH));
}

// Runs on the render thread while the UI thread waits.
QSGNode* RepaintCover::updatePaintNode(QSGNode* old_node, UpdatePaintNodeData*) {
    QQuickWindow* shown_on = window();
    if (shown_on == nullptr || shown_on->rendererInterface()->graphicsApi() != QSGRendererInterface::Software) {
        delete old_node;
        return nullptr;
    }
    auto* node = static_cast<QSGRectangleNode*>(old_node);
    if (node == nullptr) {
        node = shown_on->createRectangleNode();
        node->setColor(Qt::transparent);
        node->setRect(boundingRect());
    }
    node->markDirty(QSGNode::DirtyMaterial);
    return node;
}

}  // namespace ostrel
