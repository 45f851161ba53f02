import QtQuick
import "Formulas.js" as Formulas

// An invisible layer over everything below the title bar: a click on it closes the panel
// drawn above it and reaches nothing else. The host handles `clicked`.
MouseArea {
    x: 0
    y: Formulas.TITLE_BAR_HEIGHT
    width: Window.width
    height: Window.height - Formulas.TITLE_BAR_HEIGHT
}
