pragma Singleton
import QtQuick
import "Metrics.js" as Metrics

// The palette of the UI: every colour, font family and font size, and the sizes that many
// widgets share, written once. Colours are #AARRGGBB. Each screen or widget family keeps its
// entries in its own section below.
QtObject {
    // ---- Shared sizes (Metrics.js) ----
    readonly property int row_height: Metrics.ROW_HEIGHT   // rows, bars, buttons; square buttons' side

    // ---- Shared: text, surfaces and overlays ----
    readonly property color text_primary: "#fff2f3f5"
    readonly property color text_secondary: "#ffc2c6cc"     // secondary text, idle glyphs
    readonly property color text_caption: "#ff8a909a"       // captions, placeholders, disabled values
    readonly property color danger: "#ffe5484d"             // errors, tunnel down, destructive actions
    readonly property color pending: "#ffe3a008"            // tunnel activating, pending nodes
    readonly property color up: "#ff46c08a"                 // tunnel up
    readonly property color white: "#ffffffff"
    readonly property color black: "#ff000000"
    readonly property color transparent: "#00000000"
    readonly property color window_background: "#ff0b0d0f" // the opaque background of the CPU renderer
    readonly property color bar: "#b3000000"                // title bar and screen area
    readonly property color banner: "#bf000000"             // notice banner
    readonly property color panel: "#f2000000"              // drop-down panels
    readonly property color overlay_hovered: "#1affffff"
    readonly property color overlay_pressed: "#33ffffff"
    readonly property color overlay_active: "#26ffffff"
    readonly property color overlay_header: "#0dffffff"
    readonly property color rule: "#14ffffff"               // 1 px rules and separators
    readonly property color panel_border: "#33ffffff"

    readonly property string font_family: "Inter"
    readonly property string icon_font_family: "Segoe MDL2 Assets"

    // The colour of a tunnel state word, by exact comparison: "down", "pending", anything else.
    function tunnel_state_colour(state) {
        if (state === "down") return danger
        if (state === "pending") return pending
        return up
    }

    // ---- Title bar ----
    readonly property int title_size: 13
    readonly property int pill_title_size: 12
    readonly property int pill_glyph_size: 15
    readonly property int caption_glyph_size: 10
    readonly property color caption_glyph: "#ffc2c6cc"
    readonly property color caption_glyph_hovered: "#ff000000"
    readonly property color caption_hovered: "#ffffffff"

    // ---- Account button and panel ----
    readonly property int account_glyph_size: 16
    readonly property int panel_device_size: 13
    readonly property int panel_status_size: 11
    readonly property int action_glyph_size: 14
    readonly property int action_label_size: 13

    // ---- Notice banner ----
    readonly property int notice_glyph_size: 14
    readonly property int notice_message_size: 12
    readonly property color notice_information_glyph: "#ff8a909a"
    readonly property color notice_information_text: "#ffc2c6cc"

    // ---- Text field ----
    readonly property int field_text_size: 13
    readonly property color field_background: "#99000000"
    readonly property color field_border: "#33ffffff"
    readonly property color field_border_focused: "#ffffffff"
    readonly property color selection: "#ffffffff"
    readonly property color selected_text: "#ff000000"

    // ---- Icon button ----
    readonly property int icon_button_glyph_size: 15
    readonly property color icon_button_glyph: "#ff8a909a"

    // ---- Node-kind badge ----
    readonly property color badge_glyph: "#ffc2c6cc"
    readonly property color badge_cutout: "#ff0b0d0f"

    // ---- Activity indicator ----
    readonly property color indicator_track: "#26ffffff"
    readonly property color indicator_bar: "#ffffffff"

    // ---- Sign-in screen, tunnel screen, circuit panel ----
    readonly property int brand_size: 44
    readonly property int tagline_size: 13
    readonly property int field_caption_size: 11
    readonly property int sign_in_note_size: 12
    readonly property int push_button_label_size: 12
    readonly property color push_button_disabled: "#0dffffff"
    readonly property color push_button_pressed: "#ffd9d9d9"
    readonly property color push_button_outlined_idle: "#14ffffff"
    readonly property color screen_band: "#bf000000"       // tunnel screen header and footer
    readonly property int headline_size: 13
    readonly property int text_button_label_size: 12
    readonly property int fact_label_size: 11
    readonly property int fact_value_size: 13
    readonly property color notice_row_background: "#99000000"
    readonly property int notice_row_glyph_size: 13
    readonly property int notice_row_text_size: 12
    readonly property int circuit_title_size: 13
    readonly property int circuit_state_size: 11
    readonly property int hop_label_size: 11
    readonly property int hop_value_size: 12
    readonly property color hop_segment: "#40ffffff"

    // ---- Exit picker ----
    readonly property color picker_bar: "#bf000000"          // filter bar and counter bar
    readonly property color chip_bar: "#99000000"
    readonly property color chip_count_selected: "#99000000"
    readonly property color flag_frame: "#26ffffff"
    readonly property color exit_icon: "#ff46c08a"           // kind icon of an ordinary exit row
    readonly property color exit_subtitle_current: "#99000000"
    readonly property color scroll_thumb: "#ffffffff"
    readonly property color scroll_thumb_pressed: "#ffd9d9d9"
    readonly property int counter_size: 11
    readonly property int chip_label_size: 12
    readonly property int chip_count_size: 11
    readonly property int chevron_size: 11
    readonly property int flag_code_size: 9
    readonly property int group_title_size: 13
    readonly property int group_count_size: 11
    readonly property int exit_title_size: 13
    readonly property int exit_subtitle_size: 11
    readonly property int exit_badge_size: 11
    readonly property int empty_title_size: 15
    readonly property int empty_message_size: 13
    readonly property int picker_button_glyph_size: 14

    // ---- World map ----
    readonly property color map_panel: "#59000000"
    readonly property color map_bar: "#bf000000"             // caption bar and zoom button bar
    readonly property color map_bar_border: "#26ffffff"
    readonly property color map_caption_hovered: "#fff2f3f5"
    readonly property color map_caption_idle: "#ff8a909a"
    readonly property color map_caption_dot_hovered: "#ffffffff"
    readonly property color map_caption_dot_idle: "#ff8a909a"
    readonly property color map_second_line: "#ff8a909a"
    readonly property color map_off_map: "#ffe3a008"
    readonly property color map_zoom_zoomed: "#ffc2c6cc"
    readonly property color map_zoom_idle: "#ff8a909a"
    readonly property color map_current_ring: "#4dffffff"
    readonly property color map_pending_marker: "#ffe3a008"
    readonly property color map_cluster_dot: "#ffffffff"
    readonly property color map_route_dot: "#59ffffff"
    readonly property color map_entry_marker: "#ffc2c6cc"
    readonly property int map_caption_size: 12
    readonly property int map_detail_size: 11
    readonly property int map_zoom_glyph_size: 13
}
