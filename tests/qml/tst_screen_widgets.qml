import QtQuick
import QtTest
import Ostrel.Ui

// The push button, the text button and the fact row under a real pointer.
TestCase {
    id: testCase
    name: "ScreenWidgets"
    when: windowShown
    visible: true
    width: 600
    height: 300

    Component {
        id: push_component
        PushButton { width: 340; text: "SIGN IN" }
    }
    Component {
        id: text_button_component
        TextButton { width: 110; text: "CHANGE" }
    }
    Component {
        id: fact_component
        FactRow { width: 420; label: "ACCOUNT" }
    }

    function test_outlined_button_follows_the_pointer() {
        const b = createTemporaryObject(push_component, testCase)
        const label = findChild(b, "push_button_label")
        verify(Qt.colorEqual(b.color, "#14ffffff") && b.border.width === 1)
        verify(Qt.colorEqual(label.color, "#f2f3f5"))
        compare(label.font.weight, Font.Bold)
        mouseMove(b, 10, 10)
        verify(Qt.colorEqual(b.color, "#ffffff") && Qt.colorEqual(label.color, "#000000"))
        mousePress(b, 10, 10)
        verify(Qt.colorEqual(b.color, "#d9d9d9") && Qt.colorEqual(label.color, "#000000"))
        // Turning disabled under a pressed pointer shows the disabled look at once.
        b.enabled = false
        verify(Qt.colorEqual(b.color, "#0dffffff") && b.border.width === 0)
        verify(Qt.colorEqual(label.color, "#8a909a"))
        compare(findChild(b, "push_button_touch").cursorShape, Qt.ArrowCursor)
        mouseRelease(b, 10, 10)
        mouseMove(testCase, 590, 290)
    }

    function test_filled_button_is_white_at_rest_and_under_the_pointer() {
        const b = createTemporaryObject(push_component, testCase, { filled: true, width: 160 })
        const label = findChild(b, "push_button_label")
        compare(label.font.weight, Font.ExtraBold)
        verify(Qt.colorEqual(b.color, "#ffffff") && b.border.width === 0 && Qt.colorEqual(label.color, "#000000"))
        mouseMove(b, 10, 10)
        verify(Qt.colorEqual(b.color, "#ffffff") && b.border.width === 0)
        mousePress(b, 10, 10)
        verify(Qt.colorEqual(b.color, "#d9d9d9"))
        mouseRelease(b, 10, 10)
        mouseMove(testCase, 590, 290)
    }

    function test_long_label_is_elided_on_one_line() {
        const b = createTemporaryObject(push_component, testCase,
                                        { filled: true, width: 160, text: "CLOSE THIS VERY LONG TUNNEL NOW PLEASE" })
        const label = findChild(b, "push_button_label")
        verify(label.truncated)
        compare(label.lineCount, 1)
        compare(b.width, 160)
        compare(b.height, 44)
    }

    function test_text_button_lights_up_under_the_pointer() {
        const b = createTemporaryObject(text_button_component, testCase)
        const label = findChild(b, "text_button_label")
        verify(Qt.colorEqual(b.color, "#00000000") && Qt.colorEqual(label.color, "#8a909a"))
        mouseMove(b, 10, 10)
        verify(Qt.colorEqual(b.color, "#1affffff") && Qt.colorEqual(label.color, "#ffffff"))
        mousePress(b, 10, 10)
        verify(Qt.colorEqual(b.color, "#33ffffff"))
        mouseRelease(b, 10, 10)
        mouseMove(testCase, 590, 290)
        compare(findChild(b, "text_button_touch").cursorShape, Qt.PointingHandCursor)
    }

    function test_fact_row_columns_and_separator() {
        const row = createTemporaryObject(fact_component, testCase)
        waitForRendering(row)
        const label = findChild(row, "fact_label")
        const value = findChild(row, "fact_value")
        const separator = findChild(row, "fact_separator")
        compare(row.height, 44)
        compare([label.mapToItem(row, 0, 0).x, label.width, label.height], [18, 116, 44])
        compare([value.mapToItem(row, 0, 0).x, value.width, value.height], [146, 420 - 164, 44])
        compare([separator.x, separator.y, separator.width, separator.height], [0, 43, 420, 1])
        verify(Qt.colorEqual(separator.color, "#14ffffff"))

        // An empty value is the dash in the muted grey whatever value_colour is, bold when strong.
        row.value_colour = "#e3a008"
        row.strong = true
        compare(value.text, "\u2014")
        verify(Qt.colorEqual(value.color, "#8a909a"))
        compare(value.font.weight, Font.Bold)
        row.value = " "
        compare(value.text, " ")
        verify(Qt.colorEqual(value.color, "#e3a008"))

        // Long texts are cut with "…" inside their columns, which do not move.
        row.label = "A CAPTION FAR WIDER THAN ITS COLUMN"
        row.value = "a value far wider than the rest of the row, so that it must be cut at its end"
        waitForRendering(row)
        verify(label.truncated && value.truncated)
        compare(value.mapToItem(row, 0, 0).x, 146)
        compare(label.width, 116)
    }
}
