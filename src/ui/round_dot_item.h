#pragma once
// A filled circle (an ellipse in a non-square item) in one colour, drawn like the node-kind
// badges: once per colour and pixel size, shared from the window's texture atlas, so that a
// thousand markers' dots and icons are drawn together.

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

class RoundDot : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE set_color NOTIFY color_changed)

public:
    explicit RoundDot(QQuickItem* parent = nullptr);

    QColor color() const { return color_; }
    void set_color(const QColor& colour);

signals:
    void color_changed();

protected:
    QSGNode* updatePaintNode(QSGNode* old_node, UpdatePaintNodeData* data) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& new_geometry, const QRectF& old_geometry) override;

private:
    QColor color_ = Qt::white;
};

// The dot filling a transparent width x height image, anti-aliased (premultiplied ARGB).
QImage draw_round_dot(const QColor& colour, int width, int height);

}  // namespace ostrel
