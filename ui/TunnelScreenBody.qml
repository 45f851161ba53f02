import QtQuick
import QtQuick.Layouts
import "Conditions.js" as Conditions
import "ScreenFormulas.js" as ScreenFormulas

// qmllint disable unqualified
// Qt 6.4's qmllint reports every id of this file used inside its inline components, which
// the engine resolves; it has no pragma to say so.

// The fact column of the tunnel screen: the headline with CHANGE, the eight facts and, while
// the exit is being activated, the amber notice. It shows what it is given and writes nothing.
Item {
    id: body

    property string account_status: ""
    property string device_name: ""
    property string tunnel_address: ""
    property string entry_location: ""
    property string current_exit_title: ""
    property string bytes_received: ""
    property string bytes_sent: ""
    property string handshake_text: ""
    property string activation_notice: ""

    signal change_exit()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            objectName: "header_bar"
            Layout.fillWidth: true
            Layout.minimumHeight: Theme.row_height
            Layout.maximumHeight: Theme.row_height
            color: Theme.screen_band

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 18
                spacing: 10

                Text {
                    objectName: "headline"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumWidth: 0
                    text: ScreenFormulas.tunnel_headline_text(body.current_exit_title)
                    textFormat: Text.PlainText
                    font.family: Theme.font_family
                    font.pixelSize: Theme.headline_size
                    font.weight: Font.Bold
                    color: Theme.text_primary
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    wrapMode: Text.NoWrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }

                TextButton {
                    objectName: "change_button"
                    Layout.minimumWidth: 110
                    Layout.maximumWidth: 110
                    Layout.fillHeight: true
                    width: 110
                    text: "CHANGE"
                    onClicked: body.change_exit()
                }
            }
        }

        Rectangle {
            objectName: "header_rule"
            Layout.fillWidth: true
            Layout.minimumHeight: 1
            Layout.maximumHeight: 1
            color: Theme.rule
        }

        Item {
            objectName: "facts_area"
            Layout.fillWidth: true
            Layout.fillHeight: true

            Item {
                objectName: "facts_clip"
                anchors.fill: parent
                clip: true

                ColumnLayout {
                    width: parent.width
                    height: Math.max(parent.height, implicitHeight)
                    spacing: 0

                    FactRow { objectName: "account_row"; label: "ACCOUNT"; value: body.account_status; Layout.fillWidth: true }
                    FactRow { objectName: "device_row"; label: "DEVICE"; value: body.device_name; Layout.fillWidth: true }
                    FactRow { objectName: "address_row"; label: "ADDRESS"; value: body.tunnel_address; Layout.fillWidth: true }
                    FactRow { objectName: "entry_row"; label: "ENTRY"; value: body.entry_location; Layout.fillWidth: true }
                    FactRow { objectName: "exit_row"; label: "EXIT"; value: body.current_exit_title; strong: true; Layout.fillWidth: true }
                    FactRow { objectName: "received_row"; label: "RECEIVED"; value: body.bytes_received; Layout.fillWidth: true }
                    FactRow { objectName: "sent_row"; label: "SENT"; value: body.bytes_sent; Layout.fillWidth: true }
                    FactRow { objectName: "handshake_row"; label: "HANDSHAKE"; value: body.handshake_text; Layout.fillWidth: true }

                    // An inactive Loader in a layout still takes its cell unless it is hidden.
                    Loader {
                        objectName: "activation_notice_part"
                        active: Conditions.activation_notice_row_shown(body.activation_notice)
                        visible: active
                        Layout.fillWidth: true
                        // qmllint: a Loader's item is a QObject to the tools
                        Layout.preferredHeight: item ? item.implicitHeight : 0 // qmllint disable type
                        sourceComponent: ActivationNoticeRow {
                            activation_notice: body.activation_notice
                        }
                    }

                    Item {
                        objectName: "facts_filler"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                    }
                }
            }
        }
    }
}
