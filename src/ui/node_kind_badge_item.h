#pragma once
// The node-kind badge: its inputs, the drawing its kind picks and the fill, bar and outline
// colours they give, all computed here rather than in script bindings, and the drawing itself.
// A map of a thousand markers makes a thousand badges on every re-clustering; every script
// binding and every item a badge held would cost each of them, on creation and in each of the
// script heap's collections, which mark every live binding again.
// Each look is drawn once per window at its pixel size and shared as one texture by every
// badge that shows it.

#include <QColor>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "ui/badge_drawing.h"

namespace ostrel {

class NodeKindBadgeBase : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int kind READ kind WRITE set_kind NOTIFY kind_changed)
    // The drawing the kind picks: a house, a box with two bars, or a dot for any other kind.
    Q_PROPERTY(Variant variant READ variant NOTIFY kind_changed)
    Q_PROPERTY(double size READ size WRITE set_size NOTIFY look_changed)
    Q_PROPERTY(QColor glyph_color READ glyph_color WRITE set_glyph_color NOTIFY look_changed)
    Q_PROPERTY(QColor cutout_color READ cutout_color WRITE set_cutout_color NOTIFY look_changed)
    Q_PROPERTY(bool outlined READ outlined WRITE set_outlined NOTIFY look_changed)
    Q_PROPERTY(QColor fill_colour READ fill_colour NOTIFY look_changed)
    Q_PROPERTY(QColor inner_colour READ inner_colour NOTIFY look_changed)
    Q_PROPERTY(QColor outline_colour READ outline_colour NOTIFY look_changed)
    Q_PROPERTY(double outline_width READ outline_width NOTIFY look_changed)

public:
    // The drawings' own names, for scripts.
    enum Variant {
        Residential = static_cast<int>(BadgeVariant::Residential),
        Datacenter = static_cast<int>(BadgeVariant::Datacenter),
        Other = static_cast<int>(BadgeVariant::Other),
    };
    Q_ENUM(Variant)

    explicit NodeKindBadgeBase(QQuickItem* parent = nullptr);

    int kind() const { return kind_; }
    void set_kind(int kind);
    Variant variant() const { return static_cast<Variant>(variant_of(kind_)); }
    static BadgeVariant variant_of(int kind);
    double size() const { return size_; }
    void set_size(double size);
    QColor glyph_color() const { return glyph_color_; }
    void set_glyph_color(const QColor& colour);
    QColor cutout_color() const { return cutout_color_; }
    void set_cutout_color(const QColor& colour);
    bool outlined() const { return outlined_; }
    void set_outlined(bool outlined);

    // Outlined: a black icon with white bars and a white outline size / 9 wide; otherwise the
    // glyph colour with bars in the cut-out colour and no outline.
    QColor fill_colour() const;
    QColor inner_colour() const;
    QColor outline_colour() const;
    double outline_width() const;

    // The look of the drawing: its shape, colours and outline width in the 24 x 24 view box.
    BadgeLook look() const;

signals:
    void kind_changed();
    void look_changed();

protected:
    QSGNode* updatePaintNode(QSGNode* old_node, UpdatePaintNodeData* data) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    int kind_ = 0;
    double size_ = 16;
    QColor glyph_color_;
    QColor cutout_color_;
    bool outlined_ = false;
};

}  // namespace ostrel
