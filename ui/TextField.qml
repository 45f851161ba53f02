import QtQuick

// A one-line text entry with a placeholder and a frame that lights up while it has the
// keyboard focus. `text` follows the input at every keystroke. A host links it both ways by
// binding `text` and writing its own value back in `edited`.
Rectangle {
    id: field

    property string text: ""
    property string placeholder: ""
    // Shadows Item.enabled: a disabled field stays focusable and only becomes read-only.
    property bool enabled: true
    property bool frameless: false
    readonly property bool is_empty: text === ""

    signal accepted(string text)
    signal edited(string text)

    // A change of the input that did not come from `text`: the user's editing, or a value set
    // by an assistive technology. The host's write-back in `edited` keeps its binding on
    // `text`; without one, `text` takes the input's text itself.
    function input_changed() {
        if (input.text === field.text) return
        field.edited(input.text)
        if (input.text !== field.text) field.text = input.text
    }

    height: Theme.row_height
    color: frameless ? Theme.transparent : Theme.field_background
    border.width: frameless ? 0 : 1
    border.color: input.activeFocus ? Theme.field_border_focused : Theme.field_border
    radius: 0

    TextInput {
        id: input
        objectName: "text_input"
        x: 14
        y: 0
        width: field.width - 28
        height: Theme.row_height
        clip: true
        font.family: Theme.font_family
        font.pixelSize: Theme.field_text_size
        color: field.enabled ? Theme.text_primary : Theme.text_caption
        selectionColor: Theme.selection
        selectedTextColor: Theme.selected_text
        selectByMouse: true
        verticalAlignment: TextInput.AlignVCenter
        readOnly: !field.enabled
        text: field.text
        onTextChanged: field.input_changed()
        onAccepted: field.accepted(input.text)

        Accessible.role: Accessible.EditableText
        Accessible.name: field.placeholder
        Accessible.description: field.placeholder
        Accessible.editable: field.enabled
        Accessible.readOnly: !field.enabled
        Accessible.onPressAction: field.accepted(input.text)
    }

    Text {
        id: placeholder_text
        objectName: "placeholder_text"
        visible: field.is_empty
        x: 14
        y: 0
        width: field.width - 28
        height: Theme.row_height
        text: field.placeholder
        textFormat: Text.PlainText
        font.family: Theme.font_family
        font.pixelSize: Theme.field_text_size
        color: Theme.text_caption
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        wrapMode: Text.NoWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: field.placeholder
    }
}
