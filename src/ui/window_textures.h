#pragma once
// Small drawings shared by every item of one window that shows them: each is drawn once per
// look and pixel size and kept in the window's texture atlas. Items whose nodes take their
// textures from this one atlas, with the same filtering, are drawn by the scene graph in one
// batch: a map of a thousand markers is then a few draw calls instead of a thousand.

#include <QColor>
#include <QImage>
#include <QObject>
#include <QQuickItem>

#include <functional>
#include <map>
#include <tuple>

class QQuickWindow;
class QSGNode;
class QSGTexture;

namespace ostrel {

// Kinds of drawing kept here, one per drawing function.
enum class DrawingKind { NodeKindBadge, RoundDot };

// What a drawing depends on: its kind and, within it, its variant (a badge's shape), up to three
// colours, a stroke width and its pixels.
struct DrawingKey {
    DrawingKind kind = DrawingKind::NodeKindBadge;
    int variant = 0;
    QRgb colour_a = 0, colour_b = 0, colour_c = 0;
    double stroke = 0;
    int width = 0, height = 0;

    auto tied() const { return std::tie(kind, variant, colour_a, colour_b, colour_c, stroke, width, height); }
    bool operator<(const DrawingKey& other) const { return tied() < other.tied(); }
};

class WindowTextures : public QObject {
public:
    // The window's cache, made on the UI thread when an item that draws enters the window.
    static void attach(QQuickWindow* window);
    static WindowTextures* find(QQuickWindow* window);
    ~WindowTextures() override;

    // The texture of `key`, drawn by `draw` the first time. Called on the render thread while
    // the UI thread waits (from updatePaintNode).
    QSGTexture* texture(QQuickWindow* window, const DrawingKey& key, const std::function<QImage()>& draw);

private:
    explicit WindowTextures(QQuickWindow* window);
    void release();

    std::map<DrawingKey, QSGTexture*> textures_;
};

// For an item that draws from the cache, in its itemChange: makes the window's cache when the
// item enters a window, and draws again at a new screen's resolution.
void follow_drawing_window(QQuickItem& item, QQuickItem::ItemChange change, const QQuickItem::ItemChangeData& value);

// The item's node showing `texture` over the item's rectangle, pixel for pixel: items sit at
// fractional places, where filtering would blur their edges, and one filtering for all keeps
// them in one batch. Reuses `old_node` (made by an earlier call) when there is one.
QSGNode* drawing_node(QQuickItem& item, QSGNode* old_node, QSGTexture* texture);

// Device pixels of a drawing's side: the logical length at the screen's scale, whole pixels up,
// at least one and at most DRAWING_MAX_PIXELS (a larger item shows its drawing enlarged).
inline constexpr int DRAWING_MAX_PIXELS = 512;
int drawing_pixels(double length, double device_ratio);

}  // namespace ostrel
