import QtQuick
import QtQuick.Window
import QtTest
import Ostrel.Ui

// The shared widgets side by side, in their states, on the window background.
TestCase {
    name: "WidgetForms"
    when: windowShown

    Window {
        id: stage
        width: 480
        height: 300
        visible: true
        color: Theme.window_background

        Column {
            x: 20
            y: 20
            spacing: 16

            Row {
                spacing: 16
                TextField { width: 200; placeholder: "0000 0000 0000 0000" }
                TextField { width: 200; text: "1234 5678"; enabled: false }
            }
            Row {
                spacing: 8
                IconButton { glyph: "\ue711"; icon_font: true; glyph_size: 14; label: "Dismiss" }
                IconButton { glyph: "\ue72b"; icon_font: true; glyph_size: 14 }
                IconButton { glyph: "\ue710"; icon_font: true; glyph_size: 13 }
                IconButton { glyph: "\ue738"; icon_font: true; glyph_size: 13 }
                IconButton { glyph: "\ue80a"; icon_font: true; glyph_size: 13 }
            }
            Row {
                spacing: 12
                Repeater {
                    model: [0, 1, 2]
                    NodeKindBadge { required property int modelData; kind: modelData; size: 15 }
                }
                Repeater {
                    model: [0, 1, 2]
                    NodeKindBadge { required property int modelData; kind: modelData; size: 20; outlined: true }
                }
                Repeater {
                    model: [1, 2]
                    NodeKindBadge { required property int modelData; kind: modelData; size: 20; glyph_color: Theme.pending }
                }
                Rectangle {
                    width: 24; height: 24; color: "white"
                    NodeKindBadge { x: 5; y: 5; kind: 2; size: 14; glyph_color: "black"; cutout_color: "white" }
                }
            }
            ActivityIndicator { width: 340 }
        }
    }

    function test_widgets() {
        wait(400)
        grabImage(stage.contentItem).save("widgets.png")
    }
}
