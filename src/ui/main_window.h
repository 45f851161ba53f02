/*
 * Declares the window object that stands between the logic and QML. One macro list of plain
 * properties is expanded three times, into accessors, fields and, in the source file, setter
 * bodies; the Q_PROPERTY lines and the signals are written by hand and must agree with it by name.
 * The logic writes through the setters and the typed model references, and QML reads through the
 * meta-object. User actions come back through the invokable methods, which forward to handlers in
 * a struct of std::function. A small foreign type gives QML the existing window as its singleton.
 */
#pragma once
// MainWindow: the whole interface between the logic and the UI. The logic drives the UI by
// writing these properties and list models, and learns of user actions through the thirteen
// callbacks, each of which calls its one installed handler.

#include <QImage>
#include <QObject>
#include <QString>
#include <QtGlobal>
#include <QtQml/qqml.h>

#include <functional>
#include <optional>

#include "ui/list_records.h"
#include "ui/record_list_model.h"

// The engines appear here only as pointers in create, so declarations are enough.
class QJSEngine;
class QQmlEngine;

namespace ostrel {

// Headers and exits share one flat list and are told apart by the is_header role. The exit_id role
// is empty on a header, so handing it to choose_exit does nothing.
class ExitRowsModel : public RecordListModel<ExitListItem> {
public:
    explicit ExitRowsModel(QObject* parent = nullptr);
};

// Besides the id text, a marker gets the id as two signed 32-bit halves. Both must match for two
// ids to be equal: 5 and 4294967301 have the same low half, 5, but high halves 0 and 1.
class MapNodesModel : public RecordListModel<MapNodeItem> {
public:
    explicit MapNodesModel(QObject* parent = nullptr);
};

// A route point carries only its coordinates, under the same role names world_x and world_y as the
// map nodes.
class RoutePointsModel : public RecordListModel<MapPointItem> {
public:
    explicit RoutePointsModel(QObject* parent = nullptr);
};

// Exit ids: C++ holds std::optional<qint64> (nullopt for no exit, every 64-bit value an id);
// QML sees the decimal text of an id and the empty text for none, in the two id properties and
// in the exit_id roles of exit_rows (empty on a header) and map_nodes.

// The handlers of the thirteen callbacks; a callback without a handler does nothing.
struct MainWindowCallbacks {
    // Handlers run directly inside the invokable call, on the caller's thread, so a slow one holds
    // up the QML that called it. Assigning a new handler replaces the one before.
    std::function<void()> sign_in;
    std::function<void()> sign_out;
    // Receives an id already parsed from QML's text. Every 64-bit value is possible, -1 included,
    // so no value may be read as "no exit".
    std::function<void(qint64)> choose_exit;
    std::function<void()> change_exit;
    std::function<void()> back_to_tunnel;
    std::function<void()> close_tunnel;
    std::function<void()> dismiss_notice;
    // The reference is only good for the length of the call; a handler that needs the text later
    // has to copy it.
    std::function<void(const QString&)> search_edited;
    std::function<void(const QString&)> toggle_group;
    // The number arrives as QML passed it, without a range check on the way.
    std::function<void(int)> set_kind_filter;
    std::function<void(float)> map_zoom_changed;
    // The arguments are x, y, width, height, viewport_width and viewport_height, in that order.
    std::function<void(float, float, float, float, float, float)> request_map_image;
    // Takes the same six arguments in the same order as request_map_image but is a separate
    // handler, so installing one does not serve the other.
    std::function<void(float, float, float, float, float, float)> request_sharp_map_image;
};

// The plain properties: type, name, default. Each has a getter, a setter that stores and
// notifies only when the value changes, and a NOTIFY signal <name>_changed.
#define OSTREL_MAIN_WINDOW_PROPERTIES(X)                 \
    X(Screen, current_screen, Screen::SignIn)            \
    X(bool, busy, false)                                 \
    X(QString, account_number, QString())                \
    X(QString, account_status, QString())                \
    X(QString, device_name, QString())                   \
    X(QString, tunnel_address, QString())                \
    X(bool, can_return_to_tunnel, false)                 \
    X(std::optional<qint64>, current_exit_id, std::nullopt) \
    X(QString, current_exit_key, QString())              \
    X(QString, current_exit_title, QString())            \
    X(QString, activation_notice, QString())             \
    X(std::optional<qint64>, pending_exit_id, std::nullopt) \
    X(QString, search_text, QString())                   \
    X(int, matching_count, 0)                            \
    X(int, residential_count, 0)                         \
    X(int, datacenter_count, 0)                          \
    X(int, shown_count, 0)                               \
    X(int, total_count, 0)                               \
    X(int, country_count, 0)                             \
    X(int, off_map_count, 0)                             \
    X(QString, entry_location, QString())                \
    X(float, entry_x, 0.0f)                              \
    X(float, entry_y, 0.0f)                              \
    X(bool, entry_on_map, false)                         \
    X(QImage, map_image, QImage())                       \
    X(float, map_image_x, 0.0f)                          \
    X(float, map_image_y, 0.0f)                          \
    X(float, map_image_width, 1.0f)                      \
    X(float, map_image_height, 1.0f)                     \
    X(QString, tunnel_state, QStringLiteral("down"))     \
    X(QString, tunnel_title, QStringLiteral("TUNNEL DOWN")) \
    X(QString, tunnel_path, QString())                   \
    X(QString, handshake_text, QString())                \
    X(QString, bytes_received, QString())                \
    X(QString, bytes_sent, QString())                    \
    X(QString, notice_text, QString())                   \
    X(bool, notice_is_warning, true)                     \
    X(bool, circuit_panel_open, false)                   \
    X(bool, account_panel_open, false)                   \
    X(bool, software_rendering, false)                   \
    X(int, hovered_caption_button, 0)                    \
    X(bool, window_maximized, false)                     \
    X(float, status_pill_right, 128.0f)

// Holds the UI's state in plain fields, three list models and one set of handlers, all of them
// members that live exactly as long as the window. Setters signal real changes only, so repeated
// equal writes from the logic cause no work in QML bindings. The invokable methods do not write
// any of this state themselves; a click shows an effect only after the logic has written a
// property or a model.
class MainWindow : public QObject {
    Q_OBJECT

public:
    // Q_ENUM makes the names known to the meta-object, so QML can compare current_screen with
    // them. The window starts on SignIn, the default in the property list.
    enum class Screen : quint8 { SignIn = 0, ExitPicker = 1, Tunnel = 2 };
    Q_ENUM(Screen)

private:
    // A plain property needs an entry in the macro list, a line here and a signal below. The
    // setter's body emits <name>_changed, so a missing signal fails to compile, but a missing line
    // here only leaves the property unknown to QML. The two exit ids read through their text forms
    // and have no WRITE, so QML cannot assign them. The same holds for kind_filter. The private
    // section does not hide these properties, since the meta-object ignores C++ access for them.
    Q_PROPERTY(Screen current_screen READ current_screen WRITE set_current_screen NOTIFY current_screen_changed)
    Q_PROPERTY(bool busy READ busy WRITE set_busy NOTIFY busy_changed)
    Q_PROPERTY(QString account_number READ account_number WRITE set_account_number NOTIFY account_number_changed)
    Q_PROPERTY(QString account_status READ account_status WRITE set_account_status NOTIFY account_status_changed)
    Q_PROPERTY(QString device_name READ device_name WRITE set_device_name NOTIFY device_name_changed)
    Q_PROPERTY(QString tunnel_address READ tunnel_address WRITE set_tunnel_address NOTIFY tunnel_address_changed)
    Q_PROPERTY(bool can_return_to_tunnel READ can_return_to_tunnel WRITE set_can_return_to_tunnel NOTIFY can_return_to_tunnel_changed)
    Q_PROPERTY(QString current_exit_id READ current_exit_id_text NOTIFY current_exit_id_changed)
    Q_PROPERTY(QString current_exit_key READ current_exit_key WRITE set_current_exit_key NOTIFY current_exit_key_changed)
    Q_PROPERTY(QString current_exit_title READ current_exit_title WRITE set_current_exit_title NOTIFY current_exit_title_changed)
    Q_PROPERTY(QString activation_notice READ activation_notice WRITE set_activation_notice NOTIFY activation_notice_changed)
    Q_PROPERTY(QString pending_exit_id READ pending_exit_id_text NOTIFY pending_exit_id_changed)
    Q_PROPERTY(QString search_text READ search_text WRITE set_search_text NOTIFY search_text_changed)
    Q_PROPERTY(int kind_filter READ kind_filter NOTIFY kind_filter_changed)
    Q_PROPERTY(int matching_count READ matching_count WRITE set_matching_count NOTIFY matching_count_changed)
    Q_PROPERTY(int residential_count READ residential_count WRITE set_residential_count NOTIFY residential_count_changed)
    Q_PROPERTY(int datacenter_count READ datacenter_count WRITE set_datacenter_count NOTIFY datacenter_count_changed)
    Q_PROPERTY(int shown_count READ shown_count WRITE set_shown_count NOTIFY shown_count_changed)
    Q_PROPERTY(int total_count READ total_count WRITE set_total_count NOTIFY total_count_changed)
    Q_PROPERTY(int country_count READ country_count WRITE set_country_count NOTIFY country_count_changed)
    Q_PROPERTY(QAbstractListModel* exit_rows READ exit_rows_model CONSTANT)
    Q_PROPERTY(QAbstractListModel* map_nodes READ map_nodes_model CONSTANT)
    Q_PROPERTY(int off_map_count READ off_map_count WRITE set_off_map_count NOTIFY off_map_count_changed)
    Q_PROPERTY(QAbstractListModel* route_points READ route_points_model CONSTANT)
    Q_PROPERTY(QString entry_location READ entry_location WRITE set_entry_location NOTIFY entry_location_changed)
    Q_PROPERTY(float entry_x READ entry_x WRITE set_entry_x NOTIFY entry_x_changed)
    Q_PROPERTY(float entry_y READ entry_y WRITE set_entry_y NOTIFY entry_y_changed)
    Q_PROPERTY(bool entry_on_map READ entry_on_map WRITE set_entry_on_map NOTIFY entry_on_map_changed)
    Q_PROPERTY(QImage map_image READ map_image WRITE set_map_image NOTIFY map_image_changed)
    Q_PROPERTY(float map_image_x READ map_image_x WRITE set_map_image_x NOTIFY map_image_x_changed)
    Q_PROPERTY(float map_image_y READ map_image_y WRITE set_map_image_y NOTIFY map_image_y_changed)
    Q_PROPERTY(float map_image_width READ map_image_width WRITE set_map_image_width NOTIFY map_image_width_changed)
    Q_PROPERTY(float map_image_height READ map_image_height WRITE set_map_image_height NOTIFY map_image_height_changed)
    Q_PROPERTY(QString tunnel_state READ tunnel_state WRITE set_tunnel_state NOTIFY tunnel_state_changed)
    Q_PROPERTY(QString tunnel_title READ tunnel_title WRITE set_tunnel_title NOTIFY tunnel_title_changed)
    Q_PROPERTY(QString tunnel_path READ tunnel_path WRITE set_tunnel_path NOTIFY tunnel_path_changed)
    Q_PROPERTY(QString handshake_text READ handshake_text WRITE set_handshake_text NOTIFY handshake_text_changed)
    Q_PROPERTY(QString bytes_received READ bytes_received WRITE set_bytes_received NOTIFY bytes_received_changed)
    Q_PROPERTY(QString bytes_sent READ bytes_sent WRITE set_bytes_sent NOTIFY bytes_sent_changed)
    Q_PROPERTY(QString notice_text READ notice_text WRITE set_notice_text NOTIFY notice_text_changed)
    Q_PROPERTY(bool notice_is_warning READ notice_is_warning WRITE set_notice_is_warning NOTIFY notice_is_warning_changed)
    Q_PROPERTY(bool circuit_panel_open READ circuit_panel_open WRITE set_circuit_panel_open NOTIFY circuit_panel_open_changed)
    Q_PROPERTY(bool account_panel_open READ account_panel_open WRITE set_account_panel_open NOTIFY account_panel_open_changed)
    Q_PROPERTY(bool software_rendering READ software_rendering WRITE set_software_rendering NOTIFY software_rendering_changed)
    Q_PROPERTY(int hovered_caption_button READ hovered_caption_button WRITE set_hovered_caption_button NOTIFY hovered_caption_button_changed)
    Q_PROPERTY(bool window_maximized READ window_maximized WRITE set_window_maximized NOTIFY window_maximized_changed)
    Q_PROPERTY(float status_pill_left READ status_pill_left CONSTANT)
    Q_PROPERTY(float status_pill_right READ status_pill_right WRITE set_status_pill_right NOTIFY status_pill_right_changed)
    Q_PROPERTY(float account_button_width READ account_button_width NOTIFY current_screen_changed)

public:
    // Equal to the default of status_pill_right, so the two edges coincide until a right edge is
    // written.
    static constexpr float STATUS_PILL_LEFT = 128.0f;
    // The width reported on every screen but SignIn, where account_button_width gives 0.
    static constexpr float ACCOUNT_BUTTON_WIDTH = 44.0f;

    explicit MainWindow(QObject* parent = nullptr);
    ~MainWindow() override;

    // QML's `MainWindow` singleton is the facade set here, not a new one: every engine created
    // afterwards sees `window`, which stays owned by its creator.
    static void set_qml_instance(MainWindow* window);

// For busy this yields busy(), returning a const reference to busy_, and the declaration of
// set_busy. The reference follows the field, so a caller that needs the old value after a write
// must copy it first.
#define OSTREL_DECLARE_PROPERTY(Type, name, initial) \
    const Type& name() const { return name##_; }      \
    void set_##name(const Type& value);
    // Must follow the Screen enum, because the first entry uses that type and its SignIn value.
    OSTREL_MAIN_WINDOW_PROPERTIES(OSTREL_DECLARE_PROPERTY)
#undef OSTREL_DECLARE_PROPERTY

    // kind_filter's writer has its own name: set_kind_filter is the callback of the kind chips.
    int kind_filter() const { return kind_filter_; }
    // The logic's way to change the filter: stores the value and emits kind_filter_changed when it
    // differs. Calling set_kind_filter instead would invoke the handler and leave the stored value
    // untouched.
    void set_kind_filter_value(int value);

    // The two exit ids as QML reads them: decimal text, empty for no exit (ui/exit_id_text.h).
    QString current_exit_id_text() const;
    // The text is made anew at each read from the stored optional. It shares its notification with
    // the typed setter, so C++ writes the number and QML reads the text again.
    QString pending_exit_id_text() const;

    float status_pill_left() const { return STATUS_PILL_LEFT; }
    // Computed rather than stored, and announced by current_screen_changed. If the result came to
    // depend on another field, that field's change would not refresh QML through this signal.
    float account_button_width() const;

    // The typed references are for C++ code that fills the models. They give the same objects as
    // the pointers below, so both sides see one list.
    ExitRowsModel& exit_rows() { return exit_rows_; }
    MapNodesModel& map_nodes() { return map_nodes_; }
    RoutePointsModel& route_points() { return route_points_; }
    // The address never changes while the window lives, which is why the property is CONSTANT; the
    // window has no signal for row changes. Reading an object through a property does not give it
    // to the QML engine, whereas a parentless object returned by an invokable method would become
    // the engine's.
    QAbstractListModel* exit_rows_model() { return &exit_rows_; }
    QAbstractListModel* map_nodes_model() { return &map_nodes_; }
    QAbstractListModel* route_points_model() { return &route_points_; }

    // A mutable reference, so handlers are installed by plain assignment to its members. Whatever
    // a handler captures must stay valid until the handler is replaced or the window is gone.
    MainWindowCallbacks& callbacks() { return callbacks_; }

    // The callbacks, as the UI invokes them.
    Q_INVOKABLE void sign_in();
    Q_INVOKABLE void sign_out();
    // The exit id comes as the decimal text of the row or marker; a text that names no id
    // chooses nothing.
    Q_INVOKABLE void choose_exit(const QString& exit_id);
    Q_INVOKABLE void change_exit();
    // Does not switch current_screen; the handler has to do that through set_current_screen.
    Q_INVOKABLE void back_to_tunnel();
    Q_INVOKABLE void close_tunnel();
    Q_INVOKABLE void dismiss_notice();
    // Passes the text on without storing it: search_text keeps its value until set_search_text is
    // called.
    Q_INVOKABLE void search_edited(const QString& text);
    Q_INVOKABLE void toggle_group(const QString& key);
    // Shaped like a setter but only a callback: a chip's choice becomes visible in kind_filter
    // once the logic calls set_kind_filter_value.
    Q_INVOKABLE void set_kind_filter(int kind);
    // An invokable method in spite of its signal-like name: QML calls it to report the zoom, and
    // the window keeps no copy.
    Q_INVOKABLE void map_zoom_changed(float zoom);
    // Returns nothing to QML. The one property that carries a picture is map_image, which the
    // logic writes separately, at once or later.
    Q_INVOKABLE void request_map_image(float x, float y, float width, float height, float viewport_width,
                                       float viewport_height);
    Q_INVOKABLE void request_sharp_map_image(float x, float y, float width, float height, float viewport_width,
                                             float viewport_height);

signals:
    // Also the notification of account_button_width, whose value is derived from the screen. The
    // signals carry no value, so a receiver reads the property again and gets what is stored at
    // that moment.
    void current_screen_changed();
    void busy_changed();
    void account_number_changed();
    void account_status_changed();
    void device_name_changed();
    void tunnel_address_changed();
    void can_return_to_tunnel_changed();
    void current_exit_id_changed();
    void current_exit_key_changed();
    void current_exit_title_changed();
    void activation_notice_changed();
    void pending_exit_id_changed();
    void search_text_changed();
    void kind_filter_changed();
    void matching_count_changed();
    void residential_count_changed();
    void datacenter_count_changed();
    void shown_count_changed();
    void total_count_changed();
    void country_count_changed();
    void off_map_count_changed();
    void entry_location_changed();
    void entry_x_changed();
    void entry_y_changed();
    void entry_on_map_changed();
    // The picture and the four numbers of its rectangle are five properties with five signals.
    // Writing them one after another lets a binding run between two writes, with the new picture
    // beside the old rectangle or the reverse, depending on the order of the calls.
    void map_image_changed();
    void map_image_x_changed();
    void map_image_y_changed();
    void map_image_width_changed();
    void map_image_height_changed();
    void tunnel_state_changed();
    void tunnel_title_changed();
    void tunnel_path_changed();
    void handshake_text_changed();
    void bytes_received_changed();
    void bytes_sent_changed();
    void notice_text_changed();
    void notice_is_warning_changed();
    void circuit_panel_open_changed();
    void account_panel_open_changed();
    void software_rendering_changed();
    void hovered_caption_button_changed();
    void window_maximized_changed();
    void status_pill_right_changed();

private:
// The third column of the list becomes the field's initial value, as in bool busy_ = false. A type
// or default with a comma outside parentheses would split into extra macro arguments, so such a
// type needs an alias first.
#define OSTREL_DECLARE_FIELD(Type, name, initial) Type name##_ = initial;
    OSTREL_MAIN_WINDOW_PROPERTIES(OSTREL_DECLARE_FIELD)
#undef OSTREL_DECLARE_FIELD

    int kind_filter_ = -1;
    // The models are members without a QObject parent, so the window's destruction ends them and
    // nothing else may delete them.
    ExitRowsModel exit_rows_;
    MapNodesModel map_nodes_;
    RoutePointsModel route_points_;
    // Declared last and so destroyed first: the handlers and their captures are released while the
    // models still exist.
    MainWindowCallbacks callbacks_;
};

// MainWindow as QML's singleton `MainWindow`. Declared apart from the class: for a class that
// can be default-constructed, Qt 6.4 would construct a new one instead of calling create().
struct MainWindowForeign {
    // Gives this struct a meta-object for the registration macros without making it a QObject. The
    // struct holds no data; it only ties the QML name to MainWindow and supplies create.
    Q_GADGET
    QML_FOREIGN(ostrel::MainWindow)
    QML_NAMED_ELEMENT(MainWindow)
    QML_SINGLETON

public:
    // Called by the engine when QML first needs the singleton. It uses neither argument and
    // returns the window given to set_qml_instance, or null when none was set, so that call has to
    // come first.
    static MainWindow* create(QQmlEngine* engine, QJSEngine* script_engine);
};

using Screen = MainWindow::Screen;

}  // namespace ostrel
