import QtQuick
import Ostrel.Ui
import "Conditions.js" as Conditions

// qmllint disable unqualified
// Qt 6.4's qmllint reports every id of this file used inside its inline components, which
// the engine resolves; it has no pragma to say so.

// The icon of a node kind in a size x size square: a house (residential), a box with two bars
// (datacenter) or a dot (any other kind). Exactly one of the three drawings exists at a time.
// The colours each drawing uses follow from the inputs in NodeKindBadgeBase; each look is drawn
// once and shared by every badge that shows it.
NodeKindBadgeBase {
    id: badge

    glyph_color: Theme.badge_glyph
    cutout_color: Theme.badge_cutout

    ConditionalPart {
        objectName: "residential_variant"
        active: Conditions.residential_variant_shown(badge.kind)
        NodeKindBadgeDrawing {
            host: badge
            variant: NodeKindBadgeDrawing.Residential
        }
    }

    ConditionalPart {
        objectName: "datacenter_variant"
        active: Conditions.datacenter_variant_shown(badge.kind)
        NodeKindBadgeDrawing {
            host: badge
            variant: NodeKindBadgeDrawing.Datacenter
        }
    }

    ConditionalPart {
        objectName: "other_kind_variant"
        active: Conditions.other_kind_variant_shown(badge.kind)
        NodeKindBadgeDrawing {
            host: badge
            variant: NodeKindBadgeDrawing.Other
        }
    }
}
