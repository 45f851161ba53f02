import QtQuick
import QtQuick.Layouts
import Ostrel.Ui
import "Formulas.js" as Formulas
import "ScreenFormulas.js" as ScreenFormulas

// The drop-down under the status pill: the tunnel as a circuit of ENTRY, EXIT and HANDSHAKE
// on one line, and the tunnel path as the MODE row. It only shows; a click on it does nothing.
Rectangle {
    id: panel

    readonly property real label_column_width: ScreenFormulas.circuit_label_column_width(
        [entry_hop.label_natural_width, exit_hop.label_natural_width, handshake_hop.label_natural_width])

    objectName: "tunnel_circuit_panel"
    x: Formulas.STATUS_PILL_LEFT
    y: Formulas.TITLE_BAR_HEIGHT
    width: 360
    height: 220
    color: Theme.panel
    border.width: 1
    border.color: Theme.panel_border
    radius: 0

    // Takes every click on the panel, so that none reaches the click-away layer below.
    MouseArea {
        objectName: "circuit_click_guard"
        anchors.fill: parent
    }

    // The stack is 221 px tall: the MODE row's rule falls on the first pixel row below.
    Column {
        width: 360
        spacing: 0

        Rectangle {
            objectName: "circuit_header"
            width: 360
            height: Theme.row_height
            color: Theme.overlay_header

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                spacing: 8

                Text {
                    objectName: "circuit_title"
                    Layout.fillHeight: true
                    text: "Tunnel circuit"
                    textFormat: Text.PlainText
                    font.family: Theme.font_family
                    font.pixelSize: Theme.circuit_title_size
                    font.weight: Font.ExtraBold
                    color: Theme.text_primary
                    verticalAlignment: Text.AlignVCenter
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Item {
                    objectName: "circuit_header_spacer"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                }
                Text {
                    objectName: "circuit_state_text"
                    Layout.fillHeight: true
                    text: MainWindow.tunnel_title
                    textFormat: Text.PlainText
                    font.family: Theme.font_family
                    font.pixelSize: Theme.circuit_state_size
                    font.weight: Font.ExtraBold
                    color: Theme.tunnel_state_colour(MainWindow.tunnel_state)
                    verticalAlignment: Text.AlignVCenter
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }

        CircuitHop {
            id: entry_hop

            objectName: "entry_hop"
            label_column_width: panel.label_column_width
            label: "ENTRY"
            value: MainWindow.entry_location
            dot_colour: ScreenFormulas.circuit_entry_dot_colour(MainWindow.tunnel_state, Theme)
            is_first: true
        }
        CircuitHop {
            id: exit_hop

            objectName: "exit_hop"
            label_column_width: panel.label_column_width
            label: "EXIT"
            value: MainWindow.current_exit_title
            dot_colour: ScreenFormulas.circuit_exit_dot_colour(MainWindow.activation_notice, MainWindow.tunnel_state, Theme)
        }
        CircuitHop {
            id: handshake_hop

            objectName: "handshake_hop"
            label_column_width: panel.label_column_width
            label: "HANDSHAKE"
            value: MainWindow.handshake_text
            dot_colour: ScreenFormulas.circuit_entry_dot_colour(MainWindow.tunnel_state, Theme)
            is_last: true
        }

        Rectangle {
            objectName: "mode_rule"
            width: 360
            height: 1
            color: Theme.rule
        }

        FactRow {
            objectName: "mode_row"
            width: 360
            label: "MODE"
            value: MainWindow.tunnel_path
            value_colour: ScreenFormulas.circuit_mode_colour(MainWindow.tunnel_path, Theme)
        }
    }
}
