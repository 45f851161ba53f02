import QtQuick
import "Formulas.js" as Formulas

// One drawing of a node-kind badge, filling its square: the look is drawn once per variant,
// colours and pixel size by the "badges" image provider and shared by every badge showing it.
Image {
    required property Item host
    required property string variant

    width: host.size
    height: host.size
    sourceSize.width: Formulas.badge_pixels(host.size, Theme.pixel_ratio)
    sourceSize.height: Formulas.badge_pixels(host.size, Theme.pixel_ratio)
    // Drawn at the screen's resolution: shown pixel for pixel (markers sit at fractional places,
    // where filtering would blur the outline and the bars).
    smooth: false
    source: Formulas.badge_source(variant, host.fill_colour, host.inner_colour, host.outline_colour,
                                  host.view_stroke)
}
