#pragma once
// A QML item that shows a QImage (such as MainWindow.map_image) stretched over its own size,
// smoothly filtered.
// QML cannot take a QImage as an Image source; this item uploads it as a texture instead.

#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

class MapImageItem : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(MapImage)
    Q_PROPERTY(QImage image READ image WRITE set_image RESET reset_image NOTIFY image_changed)

public:
    explicit MapImageItem(QQuickItem* parent = nullptr);

    QImage image() const { return image_; }
    void set_image(const QImage& image);
    void reset_image() { set_image(QImage()); }

signals:
    void image_changed();

protected:
    QSGNode* updatePaintNode(QSGNode* old_node, UpdatePaintNodeData* data) override;

private:
    QImage image_;
    bool image_dirty_ = false;  // the texture no longer shows image_
};

}  // namespace ostrel
