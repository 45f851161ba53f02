import QtQuick

// The node-kind icon of a map marker: black with a white outline, or amber without outline
// while its exit is being chosen. Its drawing is rendered once per look and reused until the
// badge itself changes (NodeKindBadgeBase).
NodeKindBadge {
    property bool pending: false

    outlined: !pending
    glyph_color: pending ? Theme.map_pending_marker : Theme.badge_glyph
}
