import QtQuick
import "Formulas.js" as Formulas

// Minimise, maximise or restore, and close, at the right edge of the title bar.
Item {
    id: row

    property int hovered: 0
    property bool maximized: false

    width: Formulas.CAPTION_ROW_WIDTH
    height: Theme.row_height

    CaptionButton {
        objectName: "minimize_button"
        x: 0
        glyph: "\ue921"
        hovered: Formulas.caption_button_hovered(row.hovered, 1)
    }
    CaptionButton {
        objectName: "maximize_button"
        x: 46
        glyph: Formulas.maximize_glyph(row.maximized)
        hovered: Formulas.caption_button_hovered(row.hovered, 2)
    }
    CaptionButton {
        objectName: "close_button"
        x: 92
        glyph: "\ue8bb"
        hovered: Formulas.caption_button_hovered(row.hovered, 3)
    }
}
