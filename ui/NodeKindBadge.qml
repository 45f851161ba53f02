import QtQuick
import Ostrel.Ui

// The icon of a node kind in a size x size square: a house (residential), a box with two bars
// (datacenter) or a dot (any other kind). NodeKindBadgeBase picks the drawing by the kind and
// the colours by the inputs; each look is drawn once and shared by every badge that shows it.
NodeKindBadgeBase {
    glyph_color: Theme.badge_glyph
    cutout_color: Theme.badge_cutout
}
