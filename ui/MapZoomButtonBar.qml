import QtQuick
import "WorldMapFormulas.js" as Geometry

// The column of the map's three zoom buttons: zoom in, zoom out, the whole world.
Rectangle {
    id: bar

    signal zoom_in()
    signal zoom_out()
    signal fit()

    width: Geometry.ZOOM_BAR_WIDTH
    height: Geometry.ZOOM_BAR_HEIGHT
    color: Theme.map_bar
    border.width: 1
    border.color: Theme.map_bar_border

    Column {
        spacing: 0

        IconButton {
            objectName: "zoom_in_button"
            label: "Zoom in"
            glyph: "\ue710"
            icon_font: true
            glyph_size: Theme.map_zoom_glyph_size
            onClicked: bar.zoom_in()
        }
        Rectangle {
            width: Geometry.ZOOM_BAR_WIDTH
            height: 1
            color: Theme.rule
        }
        IconButton {
            objectName: "zoom_out_button"
            label: "Zoom out"
            glyph: "\ue738"
            icon_font: true
            glyph_size: Theme.map_zoom_glyph_size
            onClicked: bar.zoom_out()
        }
        Rectangle {
            width: Geometry.ZOOM_BAR_WIDTH
            height: 1
            color: Theme.rule
        }
        IconButton {
            objectName: "fit_button"
            label: "Fit the whole world"
            glyph: "\ue80a"
            icon_font: true
            glyph_size: Theme.map_zoom_glyph_size
            onClicked: bar.fit()
        }
    }
}
