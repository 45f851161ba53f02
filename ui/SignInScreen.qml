import QtQuick
import QtQuick.Layouts
import Ostrel.Ui
import "Conditions.js" as Conditions
import "ScreenFormulas.js" as ScreenFormulas

// The screen shown while nobody is signed in: a 340 px column in the middle of the screen
// area with the account-number field and SIGN IN. It keeps no state: the number lives in
// MainWindow.account_number, and the sign_in handler decides whether it is acceptable.
Item {
    id: screen

    // The window is wide (this screen looks the same either way).
    property bool wide_layout: false

    function sign_in_request() {
        MainWindow.sign_in()
    }

    objectName: "sign_in_screen"

    ColumnLayout {
        objectName: "sign_in_column"
        anchors.centerIn: parent
        width: ScreenFormulas.SIGN_IN_COLUMN_WIDTH
        spacing: 12

        Text {
            objectName: "brand_line"
            Layout.fillWidth: true
            text: "OSTREL"
            textFormat: Text.PlainText
            font.family: Theme.font_family
            font.pixelSize: Theme.brand_size
            font.weight: Font.ExtraBold
            color: Theme.text_primary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.NoWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            objectName: "tagline"
            Layout.fillWidth: true
            text: "A WireGuard tunnel, with no account in your name."
            textFormat: Text.PlainText
            font.family: Theme.font_family
            font.pixelSize: Theme.tagline_size
            color: Theme.text_secondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.NoWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Item {
            Layout.fillWidth: true
            Layout.minimumHeight: 11
            Layout.maximumHeight: 11
        }
        Text {
            objectName: "field_label"
            Layout.fillWidth: true
            text: "ACCOUNT NUMBER"
            textFormat: Text.PlainText
            font.family: Theme.font_family
            font.pixelSize: Theme.field_caption_size
            font.weight: Font.Bold
            color: Theme.text_caption
            wrapMode: Text.NoWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        TextField {
            id: account_field
            objectName: "account_field"
            Layout.fillWidth: true
            Layout.minimumHeight: Theme.row_height
            Layout.maximumHeight: Theme.row_height
            placeholder: "0000 0000 0000 0000"
            // Linked both ways with the facade: it shows the number held there and every
            // keystroke goes back as typed.
            text: MainWindow.account_number
            onEdited: (typed) => MainWindow.account_number = typed
            enabled: ScreenFormulas.sign_in_enabled(MainWindow.busy)
            onAccepted: screen.sign_in_request()
        }
        Text {
            objectName: "sign_in_note"
            Layout.fillWidth: true
            text: "Sixteen digits. No email, no password. The tunnel's private key is generated here and never leaves this machine."
            textFormat: Text.PlainText
            font.family: Theme.font_family
            font.pixelSize: Theme.sign_in_note_size
            color: Theme.text_caption
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Item {
            Layout.fillWidth: true
            Layout.minimumHeight: 11
            Layout.maximumHeight: 11
        }
        PushButton {
            objectName: "sign_in_button"
            Layout.fillWidth: true
            Layout.minimumHeight: Theme.row_height
            Layout.maximumHeight: Theme.row_height
            text: ScreenFormulas.sign_in_button_label(MainWindow.busy)
            enabled: ScreenFormulas.sign_in_enabled(MainWindow.busy)
            onClicked: screen.sign_in_request()
        }
        // An inactive Loader in a layout still takes its cell unless it is hidden.
        Loader {
            objectName: "sign_in_indicator_part"
            active: Conditions.sign_in_indicator_shown(MainWindow.busy)
            visible: active
            Layout.fillWidth: true
            Layout.minimumHeight: 4
            Layout.maximumHeight: 4
            sourceComponent: ActivityIndicator {}
        }
    }
}
