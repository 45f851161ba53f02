import QtQuick
import "Conditions.js" as Conditions
import "Formulas.js" as Formulas

// The icon of a node kind in a size x size square: a house (residential), a box with two bars
// (datacenter) or a dot (any other kind). Exactly one of the three drawings exists at a time.
Item {
    id: badge

    property int kind: 0
    property real size: 16
    property color glyph_color: Theme.badge_glyph
    property color cutout_color: Theme.badge_cutout
    property bool outlined: false

    readonly property color fill_colour: outlined ? Theme.black : glyph_color
    readonly property color inner_colour: outlined ? Theme.white : cutout_color
    readonly property color outline_colour: outlined ? Theme.white : Theme.transparent
    readonly property real outline_width: Formulas.badge_outline_width(size, outlined)
    // The drawings use a 24 x 24 view box scaled to the square; the outline in its units.
    readonly property real view_stroke: outlined && size > 0 ? outline_width * 24 / size : -1

    width: size
    height: size

    Loader {
        objectName: "residential_variant"
        active: Conditions.residential_variant_shown(badge.kind)
        sourceComponent: NodeKindBadgeDrawing {
            host: badge
            variant: "residential"
        }
    }

    Loader {
        objectName: "datacenter_variant"
        active: Conditions.datacenter_variant_shown(badge.kind)
        sourceComponent: NodeKindBadgeDrawing {
            host: badge
            variant: "datacenter"
        }
    }

    Loader {
        objectName: "other_kind_variant"
        active: Conditions.other_kind_variant_shown(badge.kind)
        sourceComponent: NodeKindBadgeDrawing {
            host: badge
            variant: "other"
        }
    }
}
