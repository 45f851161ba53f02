#include "ui/window_textures.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRendererInterface>
#include <QSGTexture>

#include <cmath>

namespace ostrel {
namespace {

// Found by name: the class has no meta-object of its own for findChild to tell it by.
constexpr char NAME[] = "ostrel_window_textures";

}  // namespace

WindowTextures::WindowTextures(QQuickWindow* window) : QObject(window) {
    setObjectName(QString::fromLatin1(NAME));
    // The textures go with the scene graph whose nodes use them. The software scene graph's are
    // images bound to no graphics context: they stay until the window goes, as its threaded loop
    // drops the scene graph when the window is hidden while the items keep their nodes, which
    // show these textures again once the window is back.
    if (window->rendererInterface()->graphicsApi() != QSGRendererInterface::Software) {
        connect(window, &QQuickWindow::sceneGraphInvalidated, this, &WindowTextures::release, Qt::DirectConnection);
    }
}

WindowTextures::~WindowTextures() { release(); }

void WindowTextures::attach(QQuickWindow* window) {
    if (find(window) == nullptr) new WindowTextures(window);
}

WindowTextures* WindowTextures::find(QQuickWindow* window) {
    return static_cast<WindowTextures*>(
        window->findChild<QObject*>(QString::fromLatin1(NAME), Qt::FindDirectChildrenOnly));
}

QSGTexture* WindowTextures::texture(QQuickWindow* window, const DrawingKey& key,
                                    const std::function<QImage()>& draw) {
    auto found = textures_.find(key);
    if (found == textures_.end()) {
        QSGTexture* made = window->createTextureFromImage(draw(), QQuickWindow::TextureCanUseAtlas);
        found = textures_.emplace(key, made).first;
    }
    return found->second;
}

void WindowTextures::release() {
    for (auto& [key, texture] : textures_) delete texture;
    textures_.clear();
}

void follow_drawing_window(QQuickItem& item, QQuickItem::ItemChange change, const QQuickItem::ItemChangeData& value) {
    if (change == QQuickItem::ItemSceneChange && value.window != nullptr) WindowTextures::attach(value.window);
    if (change == QQuickItem::ItemDevicePixelRatioHasChanged) item.update();
}

QSGNode* drawing_node(QQuickItem& item, QSGNode* old_node, QSGTexture* texture) {
    auto* node = static_cast<QSGImageNode*>(old_node);
    if (node == nullptr) node = item.window()->createImageNode();
    if (node->texture() != texture) node->setTexture(texture);
    node->setFiltering(QSGTexture::Nearest);
    node->setRect(item.boundingRect());
    node->setSourceRect(QRectF(QPointF(0, 0), texture->textureSize()));
    return node;
}

int drawing_pixels(double length, double device_ratio) {
    const double ratio = device_ratio >= 1 ? device_ratio : 1;
    const double pixels = std::ceil(length * ratio - 1e-9);
    if (!(pixels >= 1)) return 1;  // no length, or NaN
    return pixels < DRAWING_MAX_PIXELS ? static_cast<int>(pixels) : DRAWING_MAX_PIXELS;
}

}  // namespace ostrel
