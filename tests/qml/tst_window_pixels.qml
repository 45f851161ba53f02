import QtQuick
import QtTest
import Ostrel.Ui
import "facade.js" as Facade

// Colours the window's look fixes, read from a grabbed window, and texts from outside shown
// literally: markup in them is neither rendered nor loaded.
TestCase {
    id: testCase
    name: "WindowPixels"
    when: windowShown

    Loader {
        id: loader
        source: "qrc:/qt/qml/Ostrel/Ui/Main.qml"
    }

    Text {
        id: reference
        textFormat: Text.PlainText
    }

    function win() { return loader.item }
    function part(name) { return findChild(win().contentItem, name) }

    function initTestCase() {
        win().visible = true
        waitForRendering(win().contentItem)
    }

    function init() {
        Facade.reset(MainWindow)
        MainWindow.software_rendering = true
        win().width = 704
        win().height = 616
        wait(20)
    }

    function channels(c) { return [Math.round(c.r * 255), Math.round(c.g * 255), Math.round(c.b * 255), Math.round(c.a * 255)] }

    function near(c, expected, tolerance) {
        const a = channels(c), b = channels(typeof expected === "string" ? Qt.color(expected) : expected)
        for (let i = 0; i < 4; ++i) if (Math.abs(a[i] - b[i]) > tolerance) return false
        return true
    }

    // The colour of `top` drawn over the opaque colours below it, bottom last.
    function over(top, ...below) {
        let base = Qt.color(below[below.length - 1])
        for (let i = below.length - 2; i >= 0; --i) base = over(below[i], base)
        const t = Qt.color(top)
        return Qt.rgba(t.r * t.a + base.r * (1 - t.a), t.g * t.a + base.g * (1 - t.a), t.b * t.a + base.b * (1 - t.a), 1)
    }

    function expectPixel(image, x, y, expected, what) {
        const c = image.pixel(x, y)
        verify(near(c, expected, 2), what + " at " + x + "," + y + ": " + channels(c) + " is not " + expected)
    }

    // Some pixel of the item's box has the colour (glyph and text strokes are covered fully
    // somewhere); none has one of the other colours.
    function expectInk(image, item, expected, others, what) {
        const p = item.mapToItem(win().contentItem, 0, 0)
        let found = false
        for (let y = Math.floor(p.y); y < p.y + item.height; ++y) {
            for (let x = Math.floor(p.x); x < p.x + item.width; ++x) {
                const c = image.pixel(x, y)
                if (near(c, expected, 12)) found = true
                for (const other of others) verify(!near(c, other, 12), what + " shows " + other + " at " + x + "," + y)
            }
        }
        verify(found, what + " shows no " + expected)
    }

    function grab() {
        wait(20)
        return grabImage(win().contentItem)
    }

    function test_title_bar_and_screen_area() {
        tryCompare(part("logo"), "status", Image.Ready)
        const image = grab()
        const bar = over("#b3000000", "#0b0d0f")
        expectPixel(image, 300, 5, bar, "title bar")
        expectPixel(image, 300, 43, bar, "title bar bottom row")
        expectPixel(image, 20, 400, bar, "screen area")
        expectInk(image, part("logo"), "#2dd4bf", [], "logo")
    }

    function test_pill_per_state_data() {
        return [
            { tag: "down", state: "down", title: "TUNNEL DOWN", colour: "#e5484d", others: ["#e3a008", "#46c08a"] },
            { tag: "pending", state: "pending", title: "ACTIVATING", colour: "#e3a008", others: ["#e5484d", "#46c08a"] },
            { tag: "up", state: "up", title: "TUNNEL UP", colour: "#46c08a", others: ["#e5484d", "#e3a008"] },
        ]
    }

    function test_pill_per_state(data) {
        MainWindow.current_screen = MainWindow.Tunnel
        MainWindow.tunnel_state = data.state
        MainWindow.tunnel_title = data.title
        const image = grab()
        expectInk(image, part("pill_title"), data.colour, data.others, "pill title")
        expectInk(image, part("pill_glyph"), data.colour, data.others, "pill glyph")
    }

    function test_caption_button_hovered() {
        MainWindow.hovered_caption_button = 3
        const image = grab()
        expectPixel(image, 704 - 3, 3, "#ffffffff", "hovered close button")
        expectPixel(image, 704 - 46 - 3, 3, over("#b3000000", "#0b0d0f"), "maximise button at rest")
    }

    function test_banner_data() {
        return [
            { tag: "warning", warning: true, glyph: "#e5484d", message: "#e5484d" },
            { tag: "information", warning: false, glyph: "#8a909a", message: "#c2c6cc" },
        ]
    }

    function test_banner(data) {
        MainWindow.notice_is_warning = data.warning
        MainWindow.notice_text = "Session expired."
        const image = grab()
        expectPixel(image, 400, 616 - 20, over("#bf000000", "#0b0d0f"), "banner")
        expectPixel(image, 400, 616 - 44, over("#14ffffff", "#bf000000", "#0b0d0f"), "banner rule")
        expectInk(image, part("notice_glyph"), data.glyph, [], "banner glyph")
        expectInk(image, part("notice_message"), data.message, [], "banner message")
    }

    // Every text that can carry data from outside, with markup and a remote image in it.
    function test_outside_texts_are_plain_data() {
        return [
            { tag: "notice", property: "notice_text", part: "notice_message" },
            { tag: "device name", property: "device_name", part: "device_line" },
            { tag: "account line", property: "account_status", part: "status_line" },
            { tag: "tunnel title", property: "tunnel_title", part: "pill_title" },
        ]
    }

    function test_outside_texts_are_plain(data) {
        const hostile = "<b>bold</b> <img src=\"http://127.0.0.1:9/x.png\" width=\"300\"> &amp; <a href=\"x\">link</a>"
        MainWindow.current_screen = MainWindow.Tunnel
        MainWindow.account_panel_open = true
        MainWindow[data.property] = hostile
        wait(20)
        const item = part(data.part)
        compare(item.text, hostile)
        compare(item.textFormat, Text.PlainText)
        reference.font = item.font
        reference.text = hostile
        fuzzyCompare(item.implicitWidth, reference.implicitWidth, 1)
    }
}
