import QtQuick

// One half of the line that joins the circuit's dots.
Rectangle {
    width: 2
    height: 22
    color: Theme.hop_segment
}
