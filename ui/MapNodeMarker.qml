import QtQuick

// The node-kind icon of a map marker: black with a white outline, or amber without outline
// while its exit is being chosen. Its rendering is cached until the badge itself changes.
NodeKindBadge {
    property bool pending: false

    outlined: !pending
    glyph_color: pending ? Theme.map_pending_marker : Theme.badge_glyph
    layer.enabled: true
}
