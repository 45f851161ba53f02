import QtQuick
import QtTest
import QtQuick.Window
import Ostrel.Ui

// The shared widgets on their own: text field, icon button, node-kind badge, activity indicator.
TestCase {
    id: testCase
    name: "Widgets"
    when: windowShown

    property string linked: ""

    function colour(c, expected, what) { verify(Qt.colorEqual(c, expected), (what || "") + ": " + c + " is not " + expected) }

    // The widgets stand in a window of their own, which takes pointer input.
    Window {
        id: stage
        width: 400
        height: 300
        visible: true

        TextField {
            id: field
            x: 10
            y: 10
            width: 340
            placeholder: "0000 0000 0000 0000"
            text: testCase.linked
            onEdited: (text) => testCase.linked = text
        }

        TextField {
            id: other
            x: 10
            y: 60
            width: 200
            placeholder: "Filter by country or city"
            frameless: true
        }

        SignalSpy { id: accepted; target: field; signalName: "accepted" }
        SignalSpy { id: edited; target: field; signalName: "edited" }

        IconButton {
            id: button
            x: 10
            y: 120
            glyph: "\ue711"
            icon_font: true
            glyph_size: 14
        }
        SignalSpy { id: clicked; target: button; signalName: "clicked" }

        NodeKindBadge {
            id: badge
            x: 100
            y: 120
            size: 15
        }

        Loader {
            id: indicator_host
            x: 10
            y: 200
            width: 340
            active: false
            sourceComponent: ActivityIndicator { width: 340 }
        }
    }

    function input() { return findChild(field, "text_input") }
    function placeholder() { return findChild(field, "placeholder_text") }

    function initTestCase() {
        stage.requestActivate()
        tryVerify(() => stage.active)
    }

    function init() {
        linked = ""
        field.enabled = true
        accepted.clear()
        edited.clear()
        clicked.clear()
        button.label = ""
        badge.kind = 0
        badge.outlined = false
        indicator_host.active = false
        other.forceActiveFocus()
    }

    function test_text_field_geometry_and_frame() {
        compare(field.height, 44)
        compare([input().x, input().width, input().height], [14, 340 - 28, 44])
        compare([placeholder().x, placeholder().width], [14, 340 - 28])
        colour(field.color, "#99000000", "background")
        compare(field.border.width, 1)
        colour(field.border.color, "#33ffffff", "border without focus")
        mouseClick(field)
        verify(input().activeFocus)
        colour(field.border.color, "#ffffffff", "border with focus")
        colour(other.color, "#00000000", "frameless background")
        compare(other.border.width, 0)
        compare(input().font.pixelSize, 13)
        colour(input().selectionColor, "#ffffffff", "selection")
        colour(input().selectedTextColor, "#ff000000", "selected text")
    }

    // The placeholder shows exactly while the text is empty, focus or not.
    function test_placeholder() {
        mouseClick(field)
        verify(placeholder().visible)
        colour(placeholder().color, "#ff8a909a", "placeholder")
        keyClick("1")
        verify(!placeholder().visible)
        keyClick(Qt.Key_Backspace)
        verify(placeholder().visible)
        keyClick("2")
        linked = ""
        verify(placeholder().visible)
        other.placeholder = "A placeholder far too long to fit in the two hundred pixels of this field"
        verify(findChild(other, "placeholder_text").truncated)
        other.placeholder = "Filter by country or city"
    }

    // Typing edits both ways, Enter accepts; a write by the host fires nothing.
    function test_edits_accept_and_two_way_link() {
        mouseClick(field)
        keyClick("4")
        keyClick("2")
        compare(linked, "42")
        compare(edited.count, 2)
        compare(edited.signalArguments[1][0], "42")
        keyClick(Qt.Key_Return)
        compare(accepted.count, 1)
        compare(accepted.signalArguments[0][0], "42")
        linked = "1234"
        compare(field.text, "1234")
        linked = ""
        compare(field.text, "")
        compare(edited.count, 2)
        keyClick("7")
        compare(linked, "7", "the link survives typing")
        mouseClick(other)
        keyClick("x")
        compare(other.text, "x", "an unlinked field's text follows the input")
        other.text = ""
    }

    // Disabled: read-only, grey, still focusable, the text kept.
    function test_disabled_field() {
        linked = "1111"
        field.enabled = false
        colour(input().color, "#ff8a909a", "disabled text")
        verify(input().readOnly)
        verify(input().enabled)
        mouseClick(field)
        verify(input().activeFocus)
        keyClick("9")
        compare(field.text, "1111")
        compare(edited.count, 0)
        field.enabled = true
        colour(input().color, "#fff2f3f5", "enabled text")
    }

    function test_icon_button_states() {
        const glyph = findChild(button, "icon_button_glyph")
        const touch = findChild(button, "icon_button_touch")
        compare([button.width, button.height], [44, 44])
        compare(glyph.font.family, "Segoe MDL2 Assets")
        compare(glyph.font.pixelSize, 14)
        compare(glyph.font.weight, Font.ExtraBold)
        colour(button.color, "#00000000", "rest")
        colour(glyph.color, "#ff8a909a", "rest glyph")
        mouseMove(touch, 22, 22)
        colour(button.color, "#1affffff", "hovered")
        colour(glyph.color, "#ffffffff", "hovered glyph")
        mousePress(touch, 22, 22)
        colour(button.color, "#33ffffff", "pressed")
        mouseRelease(touch, 22, 22)
        compare(clicked.count, 1)
        mousePress(touch, 22, 22)
        mouseMove(touch, 200, 22)
        mouseRelease(touch, 200, 22)
        compare(clicked.count, 1, "released outside: no click")
        mouseMove(stage.contentItem, 390, 290)
        colour(button.color, "#00000000", "left")
        button.icon_font = false
        compare(glyph.font.family, "Inter")
        button.icon_font = true
    }

    function test_badge_variants_data() {
        return [
            { tag: "unknown", kind: 0, shown: NodeKindBadgeBase.Other },
            { tag: "minus one", kind: -1, shown: NodeKindBadgeBase.Other },
            { tag: "three", kind: 3, shown: NodeKindBadgeBase.Other },
            { tag: "residential", kind: 1, shown: NodeKindBadgeBase.Residential },
            { tag: "datacenter", kind: 2, shown: NodeKindBadgeBase.Datacenter },
        ]
    }

    // The badge draws the one drawing its kind picks, in itself: no item in between.
    function test_badge_variants(data) {
        badge.kind = data.kind
        compare(badge.variant, data.shown)
        compare(badge.children.length, 0)
        compare([badge.width, badge.height], [15, 15])
    }

    function test_badge_colours() {
        colour(badge.fill_colour, "#ffc2c6cc", "fill")
        colour(badge.inner_colour, "#ff0b0d0f", "bars")
        compare(badge.outline_width, 0)
        badge.cutout_color = "white"
        colour(badge.inner_colour, "#ffffffff", "bars take the cut-out colour")
        badge.cutout_color = "#0b0d0f"
        badge.outlined = true
        badge.size = 18
        colour(badge.fill_colour, "#ff000000", "outlined fill")
        colour(badge.inner_colour, "#ffffffff", "outlined bars")
        colour(badge.outline_colour, "#ffffffff", "outline")
        compare(badge.outline_width, 2)
        badge.size = 15
    }

    // The drawing shown is the badge's own look: probes of a 48 px badge at points its shape
    // covers fully (view-box points x 2): the dot's middle, the box between and on its bars, the
    // house's wall, and the outline inside the dot's edge.
    function test_badge_drawings_data() {
        return [
            { tag: "dot", kind: 0, outlined: false, probes: [[24, 24, "#c2c6cc"], [5, 24, "#ffffff"]] },
            { tag: "dot outlined", kind: -1, outlined: true, probes: [[24, 24, "#000000"], [11, 24, "#ffffff"]] },
            { tag: "box", kind: 2, outlined: false, probes: [[24, 24, "#c2c6cc"], [24, 17, "#0b0d0f"], [24, 3, "#ffffff"]] },
            { tag: "box outlined", kind: 2, outlined: true, probes: [[24, 24, "#000000"], [24, 17, "#ffffff"]] },
            { tag: "house", kind: 1, outlined: false, probes: [[24, 30, "#c2c6cc"], [5, 36, "#ffffff"]] },
        ]
    }
    function test_badge_drawings(data) {
        badge.size = 48
        badge.kind = data.kind
        badge.outlined = data.outlined
        wait(20)
        const image = grabImage(stage.contentItem)
        for (const [x, y, expected] of data.probes) {
            const c = image.pixel(badge.x + x, badge.y + y)
            verify(Qt.colorEqual(c, expected), data.tag + " at " + x + "," + y + ": " + c + " is not " + expected)
        }
        badge.size = 15
    }

    // The indicator sweeps while it exists; a new one starts again from the left.
    function test_indicator_lifetime() {
        indicator_host.active = true
        const first = indicator_host.item
        compare(first.phase, 0)
        compare(first.height, 4)
        colour(first.color, "#26ffffff", "track")
        const bar = findChild(first, "indicator_bar")
        compare(bar.x, -0.35 * 340)
        compare(bar.width, 0.35 * 340)
        verify(findChild(first, "indicator_timer").running)
        compare(findChild(first, "indicator_timer").interval, 16)
        tryVerify(() => first.phase > 0.05, 2000)
        fuzzyCompare(bar.x, 340 * (1.35 * first.phase - 0.35), 1e-6)
        indicator_host.active = false
        compare(indicator_host.item, null)
        indicator_host.active = true
        verify(indicator_host.item !== first)
        compare(indicator_host.item.phase, 0)
    }
}
