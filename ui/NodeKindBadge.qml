import QtQuick
import QtQuick.Shapes
import "Conditions.js" as Conditions
import "Formulas.js" as Formulas

// The icon of a node kind in a size x size square: a house (residential), a box with two bars
// (datacenter) or a dot (any other kind). Exactly one of the three shapes exists at a time.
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
    // The paths are drawn in a 24 x 24 box scaled to the square; the stroke is scaled back.
    readonly property real view_scale: size / 24
    readonly property real view_stroke: outlined && size > 0 ? outline_width / view_scale : -1

    width: size
    height: size
    // The OpenGL scene graph draws shapes without smoothing: a multisampled layer smooths them.
    layer.enabled: GraphicsInfo.api === GraphicsInfo.OpenGL
    layer.samples: 4

    Loader {
        objectName: "residential_variant"
        active: Conditions.residential_variant_shown(badge.kind)
        sourceComponent: Shape {
            width: 24
            height: 24
            scale: badge.view_scale
            transformOrigin: Item.TopLeft
            antialiasing: true
            ShapePath {
                fillColor: badge.fill_colour
                strokeColor: badge.outline_colour
                strokeWidth: badge.view_stroke
                joinStyle: ShapePath.MiterJoin
                miterLimit: 4
                PathSvg { path: "M 12 2.6 L 22.2 11.4 L 19 11.4 L 19 21.4 L 5 21.4 L 5 11.4 L 1.8 11.4 Z" }
            }
        }
    }

    Loader {
        objectName: "datacenter_variant"
        active: Conditions.datacenter_variant_shown(badge.kind)
        sourceComponent: Item {
            width: badge.size
            height: badge.size
            Shape {
                width: 24
                height: 24
                scale: badge.view_scale
                transformOrigin: Item.TopLeft
                antialiasing: true
                ShapePath {
                    fillColor: badge.fill_colour
                    strokeColor: badge.outline_colour
                    strokeWidth: badge.view_stroke
                    joinStyle: ShapePath.MiterJoin
                    miterLimit: 4
                    PathSvg { path: "M 3.4 3.2 L 20.6 3.2 L 20.6 20.8 L 3.4 20.8 Z" }
                }
            }
            Shape {
                width: 24
                height: 24
                scale: badge.view_scale
                transformOrigin: Item.TopLeft
                antialiasing: true
                ShapePath {
                    fillColor: badge.inner_colour
                    strokeWidth: -1
                    PathSvg { path: "M 6.8 8.0 L 17.2 8.0 L 17.2 9.6 L 6.8 9.6 Z M 6.8 14.4 L 17.2 14.4 L 17.2 16.0 L 6.8 16.0 Z" }
                }
            }
        }
    }

    Loader {
        objectName: "other_kind_variant"
        active: Conditions.other_kind_variant_shown(badge.kind)
        x: Formulas.badge_disc_offset(badge.size)
        y: Formulas.badge_disc_offset(badge.size)
        sourceComponent: Rectangle {
            width: Formulas.badge_disc_side(badge.size)
            height: width
            radius: width * 0.5
            color: badge.fill_colour
            border.color: badge.outline_colour
            border.width: badge.outline_width
        }
    }
}
