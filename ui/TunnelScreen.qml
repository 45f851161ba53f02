import QtQuick
import QtQuick.Layouts
import Ostrel.Ui
import "Conditions.js" as Conditions
import "ScreenFormulas.js" as ScreenFormulas

// The connected view: the fact column (420 px beside the world map in a wide window, the
// whole width otherwise), the busy band and the footer with CLOSE TUNNEL at its right end.
Item {
    id: screen

    // The window is wide: room for the world map beside the column.
    property bool wide_layout: false

    function close_tunnel_request() {
        MainWindow.close_tunnel()
    }

    objectName: "tunnel_screen"

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            objectName: "content_row"
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            TunnelScreenBody {
                objectName: "tunnel_screen_body"
                readonly property real facts_width: ScreenFormulas.tunnel_facts_width(screen.width)
                Layout.minimumWidth: facts_width
                Layout.maximumWidth: facts_width
                Layout.preferredWidth: facts_width
                Layout.fillHeight: true
                account_status: MainWindow.account_status
                device_name: MainWindow.device_name
                tunnel_address: MainWindow.tunnel_address
                entry_location: MainWindow.entry_location
                current_exit_title: MainWindow.current_exit_title
                bytes_received: MainWindow.bytes_received
                bytes_sent: MainWindow.bytes_sent
                handshake_text: MainWindow.handshake_text
                activation_notice: MainWindow.activation_notice
                onChange_exit: MainWindow.change_exit()
            }

            Loader {
                objectName: "tunnel_screen_divider_part"
                active: Conditions.tunnel_screen_divider_shown(screen.wide_layout)
                visible: active
                Layout.minimumWidth: 1
                Layout.maximumWidth: 1
                Layout.fillHeight: true
                sourceComponent: VerticalRule {
                    objectName: "tunnel_screen_divider"
                }
            }

            // The world map's place; the map itself is dropped in here.
            Loader {
                objectName: "tunnel_screen_map_part"
                active: Conditions.tunnel_screen_map_shown(screen.wide_layout)
                visible: active
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumWidth: 0
                Layout.preferredWidth: 0
                sourceComponent: WorldMapHost {
                    objectName: "tunnel_map_host"
                    with_route: true
                }
            }
        }

        Loader {
            objectName: "tunnel_screen_indicator_part"
            active: Conditions.tunnel_screen_indicator_shown(MainWindow.busy)
            visible: active
            Layout.fillWidth: true
            Layout.minimumHeight: 4
            Layout.maximumHeight: 4
            sourceComponent: ActivityIndicator {}
        }

        Rectangle {
            objectName: "footer"
            Layout.fillWidth: true
            Layout.minimumHeight: 56
            Layout.maximumHeight: 56
            color: Theme.screen_band

            Rectangle {
                objectName: "footer_rule"
                x: 0
                y: 0
                width: parent.width
                height: 1
                color: Theme.rule
            }

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 18
                anchors.rightMargin: 18
                anchors.topMargin: 6
                anchors.bottomMargin: 6
                spacing: 10

                Item {
                    objectName: "footer_spacer"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                }

                PushButton {
                    objectName: "close_tunnel_button"
                    Layout.minimumWidth: 160
                    Layout.maximumWidth: 160
                    Layout.minimumHeight: Theme.row_height
                    Layout.maximumHeight: Theme.row_height
                    filled: true
                    text: ScreenFormulas.close_tunnel_button_label(MainWindow.busy)
                    enabled: ScreenFormulas.close_tunnel_enabled(MainWindow.busy)
                    onClicked: screen.close_tunnel_request()
                }
            }
        }
    }
}
