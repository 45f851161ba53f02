import QtQuick
import QtTest
import Ostrel.Ui
import OstrelTest 1.0
import OstrelAccessibility 1.0
import "facade.js" as Facade

// The sign-in screen: its column, the field linked with account_number, SIGN IN and Enter,
// and the busy state.
TestCase {
    id: testCase
    name: "SignInScreen"
    when: windowShown
    visible: true
    width: 704
    height: 572

    Component {
        id: screen_component
        SignInScreen {}
    }

    function init() {
        Facade.reset(MainWindow)
        CallLog.clear()
    }

    function make_screen() {
        const screen = createTemporaryObject(screen_component, testCase, { width: 704, height: 572 })
        verify(screen !== null)
        waitForRendering(screen)
        return screen
    }

    function part(screen, name) {
        const item = findChild(screen, name)
        verify(item !== null, name)
        return item
    }

    function box(item) {
        const p = item.mapToItem(null, 0, 0)
        return { x: p.x, y: p.y, w: item.width, h: item.height }
    }

    function test_column_is_centred_with_its_elements_in_order() {
        const screen = make_screen()
        const column = part(screen, "sign_in_column")
        compare(column.width, 340)
        compare(column.x, (704 - 340) / 2)
        fuzzyCompare(column.y, (572 - column.height) / 2, 0.5)
        let y = 0
        const names = ["brand_line", "tagline", null, "field_label", "account_field", "sign_in_note", null,
                       "sign_in_button"]
        const spacers = 11
        for (const name of names) {
            if (name === null) { y += spacers + 12; continue }
            const item = part(screen, name)
            compare(item.x, 0, name)
            compare(item.width, 340, name)
            fuzzyCompare(item.y, y, 0.5, name)
            y += item.height + 12
        }
        compare(part(screen, "account_field").height, 44)
        compare(part(screen, "sign_in_button").height, 44)
        fuzzyCompare(column.height, y - 12, 0.5)
        // The note wraps inside the column; the single-line texts do not.
        verify(part(screen, "sign_in_note").lineCount > 1)
        compare(part(screen, "brand_line").lineCount, 1)
        compare(part(screen, "tagline").lineCount, 1)
    }

    function test_busy_shows_the_indicator_and_moves_the_column_up_by_eight() {
        const screen = make_screen()
        const column = part(screen, "sign_in_column")
        const button = part(screen, "sign_in_button")
        const field = part(screen, "account_field")
        const indicator = part(screen, "sign_in_indicator_part")
        const top = column.y
        compare(button.text, "SIGN IN")
        verify(button.enabled && field.enabled)
        verify(!indicator.active)

        MainWindow.busy = true
        compare(button.text, "SIGNING IN\u2026")
        verify(!button.enabled && !field.enabled)
        verify(indicator.active && indicator.item !== null)
        tryCompare(indicator, "y", button.y + 44 + 12)
        compare(indicator.width, 340)
        compare(indicator.height, 4)
        tryCompare(column, "y", top - 8)

        MainWindow.busy = false
        compare(button.text, "SIGN IN")
        verify(!indicator.active)
        tryCompare(column, "y", top)
    }

    function test_field_mirrors_account_number_both_ways() {
        MainWindow.account_number = "1234 5678"
        const screen = make_screen()
        const field = part(screen, "account_field")
        compare(field.text, "1234 5678")
        part(screen, "text_input").text = ""
        compare(MainWindow.account_number, "")
        compare(field.text, "")
        verify(part(screen, "placeholder_text").visible)
        compare(part(screen, "placeholder_text").text, "0000 0000 0000 0000")

        // Typed characters reach the facade unchanged: no mask, filter or limit.
        mouseClick(field)
        keyClick(Qt.Key_1)
        keyClick(Qt.Key_Space)
        keyClick(Qt.Key_Minus)
        keyClick(Qt.Key_A)
        compare(MainWindow.account_number, "1 -a")

        // Leaving the screen and coming back shows the same number.
        screen.destroy()
        wait(0)
        compare(part(make_screen(), "account_field").text, "1 -a")
    }

    function test_sign_in_by_click_enter_and_accessibility_data() {
        return [
            { tag: "idle", busy: false, calls: ["sign_in", "sign_in", "sign_in"] },
            // While busy the button refuses; Enter still reaches sign_in, whose handler refuses.
            { tag: "busy", busy: true, calls: ["sign_in"] },
        ]
    }
    function test_sign_in_by_click_enter_and_accessibility(data) {
        const screen = make_screen()
        MainWindow.busy = data.busy
        const button = part(screen, "sign_in_button")
        const touch = part(button, "push_button_touch")
        compare(Accessibility.role(touch), "button")
        compare(Accessibility.name(touch), button.text)
        mouseClick(button)
        verify(Accessibility.press(touch))
        compare(touch.cursorShape, data.busy ? Qt.ArrowCursor : Qt.PointingHandCursor)
        mouseClick(part(screen, "account_field"))
        keyClick(Qt.Key_Return)
        compare(CallLog.calls, data.calls)
    }

    function test_empty_number_still_signs_in() {
        const screen = make_screen()
        mouseClick(part(screen, "sign_in_button"))
        compare(CallLog.calls, ["sign_in"])
    }

    function test_no_element_takes_focus_on_creation() {
        const screen = make_screen()
        verify(!part(screen, "text_input").activeFocus)
    }
}
