import QtQuick
import QtQuick.Layouts
import Ostrel.Ui
import "Formulas.js" as Formulas

// The account card under the title bar at the right: this device, the account line and
// "Sign out". Clicks on the card outside the action row close nothing.
Rectangle {
    id: card

    // The panel closes first; sign_out runs on the facade, never on this card, which the
    // close may already have torn down.
    function sign_out_request() {
        MainWindow.account_panel_open = false
        MainWindow.sign_out()
    }

    objectName: "account_card"
    x: Formulas.account_panel_x(Window.width)
    y: Formulas.TITLE_BAR_HEIGHT
    width: Formulas.ACCOUNT_PANEL_WIDTH
    height: 88
    color: Theme.panel
    border.width: 1
    border.color: Theme.panel_border
    radius: 0

    MouseArea {
        objectName: "account_click_guard"
        anchors.fill: parent
    }

    Rectangle {
        objectName: "account_info"
        x: 0
        y: 0
        width: Formulas.ACCOUNT_PANEL_WIDTH
        height: Theme.row_height
        color: Theme.overlay_header

        ColumnLayout {
            x: 14
            width: 244
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            Text {
                objectName: "device_line"
                Layout.preferredWidth: 244
                text: Formulas.account_panel_device_line(MainWindow.device_name)
                textFormat: Text.PlainText
                font.family: Theme.font_family
                font.pixelSize: Theme.panel_device_size
                font.weight: Font.ExtraBold
                color: Theme.text_primary
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Text {
                objectName: "status_line"
                Layout.preferredWidth: 244
                text: MainWindow.account_status
                textFormat: Text.PlainText
                font.family: Theme.font_family
                font.pixelSize: Theme.panel_status_size
                color: Theme.text_caption
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.StaticText
                Accessible.name: MainWindow.account_status
            }
        }
    }

    Rectangle {
        objectName: "account_divider"
        x: 0
        y: Theme.row_height
        width: Formulas.ACCOUNT_PANEL_WIDTH
        height: 1
        color: Theme.rule
    }

    PanelActionRow {
        objectName: "sign_out_row"
        x: 0
        y: 45
        width: Formulas.ACCOUNT_PANEL_WIDTH
        glyph: "\ue7e8"
        label: "Sign out"
        destructive: true
        enabled: !MainWindow.busy
        onClicked: card.sign_out_request()
    }
}
