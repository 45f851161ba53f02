import QtQuick
import "Formulas.js" as Formulas

// Placeholder until the panel is built: its frame in its place, below the status pill.
Rectangle {
    objectName: "tunnel_circuit_panel"
    x: Formulas.STATUS_PILL_LEFT
    y: Formulas.TITLE_BAR_HEIGHT
    width: 360
    height: 220
    color: Theme.panel
    border.width: 1
    border.color: Theme.panel_border

    MouseArea {
        anchors.fill: parent
    }
}
