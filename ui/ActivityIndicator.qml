import QtQuick
import "Formulas.js" as Formulas

// The thin busy bar: a bar sweeps over the track from left to right, over and over. Its timer
// lives with the indicator, so it runs exactly while the indicator exists.
Rectangle {
    id: track

    property real phase: 0

    height: 4
    color: Theme.indicator_track

    Item {
        width: track.width
        height: 4
        clip: true

        Rectangle {
            objectName: "indicator_bar"
            x: Formulas.indicator_bar_x(track.width, track.phase)
            y: 0
            width: track.width * 0.35
            height: 4
            color: Theme.indicator_bar
        }
    }

    Timer {
        objectName: "indicator_timer"
        interval: 16
        running: true
        repeat: true
        onTriggered: track.phase = Formulas.indicator_next_phase(track.phase)
    }
}
