#pragma once
// An invisible item, as large as any canvas, that makes the software scene graph treat the
// whole area its parents' clip leaves as changed: with the CPU renderer only; with any other
// it has no node.
//
// Qt 6.4's software renderer gathers the area to repaint as a region, rectangle by rectangle:
// each changed node's own rectangle is added to it (front to back), and each removed node's
// rectangle when its subtree leaves the scene. When a thousand scattered markers move or
// leave at once, that region grows to a thousand rectangles and each addition walks all of
// them: at 10,000 exits, 40 to 110 ms a frame in the region code alone. A region that already
// covers the canvas takes every further rectangle at once. So a cover lies in front of the
// markers, changed whenever they all move or a set of them is swapped in, and one lies first
// in each set of markers, so that it leaves the scene before the markers do; the canvas is
// then painted whole, which is what those frames paint in any case.

#include <QQuickItem>

namespace ostrel {

class RepaintCover : public QQuickItem {
    Q_OBJECT

public:
    explicit RepaintCover(QQuickItem* parent = nullptr);

    // The next frame repaints the whole area.
    void mark_changed() { update(); }

protected:
    QSGNode* updatePaintNode(QSGNode* old_node, UpdatePaintNodeData* data) override;
};

}  // namespace ostrel
