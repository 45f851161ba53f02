/*
 * Carries state from the logic to QML and user actions from QML to the logic. A property write
 * passes through a setter that compares, stores and only then emits, while the list models turn
 * records into named role values for delegates. User actions run the other way through invokable
 * methods that call an installed handler and leave the window's own properties alone, so a visible
 * change comes only when the logic writes one back. QML reaches the window through a pointer that
 * has to be set before an engine first asks for the singleton.
 */
#include "ui/main_window.h"

#include <QJSEngine>

#include "ui/exit_id_text.h"
#include "ui/flag_image_provider.h"

// Made by the build with the QML module Ostrel.Ui: registers the module's C++ types.
void qml_register_types_Ostrel_Ui();

namespace ostrel {
namespace {

// Equal writes change nothing. Floats by IEEE equality (NaN equals nothing), texts by content,
// images by their shared pixel store.
template <class T>
bool same_value(const T& a, const T& b) {
    return a == b;
}
// QImage's own comparison looks at the pixels, which is costly for a large map picture. By the
// shared store, an image rebuilt from the same pixels counts as a change and notifies. The
// specialisation has to stand before the setters below first use the template with QImage.
template <>
bool same_value<QImage>(const QImage& a, const QImage& b) {
    return same_image(a, b);
}

// The result tells the caller whether to emit. Writing NaN over NaN reports a change each time,
// since the two never compare equal.
template <class T>
bool assign_if_changed(T& field, const T& value) {
    if (same_value(field, value)) return false;
    field = value;
    return true;
}

}  // namespace

ExitRowsModel::ExitRowsModel(QObject* parent)
    : RecordListModel<ExitListItem>(
          {
              {"asn", [](const ExitListItem& r) { return QVariant(r.asn); }},
              {"key", [](const ExitListItem& r) { return QVariant(r.key); }},
              {"title", [](const ExitListItem& r) { return QVariant(r.title); }},
              {"subtitle", [](const ExitListItem& r) { return QVariant(r.subtitle); }},
              {"flag", [](const ExitListItem& r) { return QVariant(r.flag); }},
              {"exit_count", [](const ExitListItem& r) { return QVariant(r.exit_count); }},
              {"exit_id",
               [](const ExitListItem& r) {
                   // A header's exit_id field holds -1, which is also a valid id with the text
                   // "-1". The is_header flag therefore decides, not the value.
                   return QVariant(exit_id_text(r.is_header ? std::nullopt : std::optional<qint64>(r.exit_id)));
               }},
              {"kind", [](const ExitListItem& r) { return QVariant(r.kind); }},
              {"in_service_count", [](const ExitListItem& r) { return QVariant(r.in_service_count); }},
              {"collapsed", [](const ExitListItem& r) { return QVariant(r.collapsed); }},
              {"has_flag", [](const ExitListItem& r) { return QVariant(r.has_flag); }},
              {"is_header", [](const ExitListItem& r) { return QVariant(r.is_header); }},
              {"in_service", [](const ExitListItem& r) { return QVariant(r.in_service); }},
              // The header's flag as an image source for QML, in one value with the key, so
              // that a row handed another record never asks for a flag that does not exist.
              {"flag_source",
               [](const ExitListItem& r) {
                   return QVariant(r.is_header && r.has_flag ? flag_source(r.key) : QString());
               }},
          },
          Delegates::per_visible_row, parent) {}

// Each node's id is a plain qint64, so the optional made from it is never empty, the halves are
// never NaN and the casts to int are exact. An id of 4294967301 gives high 1 and low 5; an id of
// -1 gives -1 for both.
MapNodesModel::MapNodesModel(QObject* parent)
    : RecordListModel<MapNodeItem>(
          {
              {"subtitle", [](const MapNodeItem& r) { return QVariant(r.subtitle); }},
              {"title", [](const MapNodeItem& r) { return QVariant(r.title); }},
              {"count", [](const MapNodeItem& r) { return QVariant(r.count); }},
              {"exit_id", [](const MapNodeItem& r) { return QVariant(exit_id_text(r.exit_id)); }},
              {"exit_id_high", [](const MapNodeItem& r) { return QVariant(static_cast<int>(exit_id_high(r.exit_id))); }},
              {"exit_id_low", [](const MapNodeItem& r) { return QVariant(static_cast<int>(exit_id_low(r.exit_id))); }},
              {"kind", [](const MapNodeItem& r) { return QVariant(r.kind); }},
              {"world_x", [](const MapNodeItem& r) { return QVariant(r.x); }},
              {"world_y", [](const MapNodeItem& r) { return QVariant(r.y); }},
              {"in_service", [](const MapNodeItem& r) { return QVariant(r.in_service); }},
          },
          Delegates::per_row, parent) {}

RoutePointsModel::RoutePointsModel(QObject* parent)
    : RecordListModel<MapPointItem>(
          {
              {"world_x", [](const MapPointItem& r) { return QVariant(r.x); }},
              {"world_y", [](const MapPointItem& r) { return QVariant(r.y); }},
          },
          Delegates::per_row, parent) {}

MainWindow::MainWindow(QObject* parent) : QObject(parent) {}

MainWindow::~MainWindow() = default;

namespace {
// Borrowed, not owned: the window must outlive its use by the engines.
MainWindow* qml_instance = nullptr;
}  // namespace

void MainWindow::set_qml_instance(MainWindow* window) {
    // The module's types register themselves from the static library only when this symbol is
    // linked in.
    volatile auto registration = &qml_register_types_Ostrel_Ui;
    Q_UNUSED(registration);
    qml_instance = window;
}

MainWindow* MainWindowForeign::create(QQmlEngine*, QJSEngine*) {
    // An engine would otherwise treat the object returned by create as its own and delete it on
    // shutdown, although its creator still owns it.
    if (qml_instance != nullptr) QJSEngine::setObjectOwnership(qml_instance, QJSEngine::CppOwnership);
    return qml_instance;
}

// For busy this defines set_busy, which stores into busy_ and emits busy_changed. The store comes
// first, so a handler that reads the property during the signal sees the new value.
#define OSTREL_DEFINE_SETTER(Type, name, initial)                       \
    void MainWindow::set_##name(const Type& value) {                    \
        if (assign_if_changed(name##_, value)) emit name##_changed();   \
    }
OSTREL_MAIN_WINDOW_PROPERTIES(OSTREL_DEFINE_SETTER)
#undef OSTREL_DEFINE_SETTER

void MainWindow::set_kind_filter_value(int value) {
    if (assign_if_changed(kind_filter_, value)) emit kind_filter_changed();
}

QString MainWindow::current_exit_id_text() const { return exit_id_text(current_exit_id_); }
QString MainWindow::pending_exit_id_text() const { return exit_id_text(pending_exit_id_); }

float MainWindow::account_button_width() const {
    // The result depends on current_screen_ alone; the property's NOTIFY in the header relies on
    // that.
    return current_screen_ == Screen::SignIn ? 0.0f : ACCOUNT_BUTTON_WIDTH;
}

void MainWindow::sign_in() {
    // Calling an empty std::function throws, so this method and those below test the handler
    // first.
    if (callbacks_.sign_in) callbacks_.sign_in();
}
void MainWindow::sign_out() {
    if (callbacks_.sign_out) callbacks_.sign_out();
}
void MainWindow::choose_exit(const QString& exit_id) {
    if (!callbacks_.choose_exit) return;
    // Text that is not the exact form of an id is dropped without a call: the empty text, "+7" and
    // "007" choose nothing, while "-1" is passed on as an id.
    if (const std::optional<qint64> id = exit_id_from_text(exit_id)) callbacks_.choose_exit(*id);
}
void MainWindow::change_exit() {
    if (callbacks_.change_exit) callbacks_.change_exit();
}
void MainWindow::back_to_tunnel() {
    if (callbacks_.back_to_tunnel) callbacks_.back_to_tunnel();
}
void MainWindow::close_tunnel() {
    if (callbacks_.close_tunnel) callbacks_.close_tunnel();
}
void MainWindow::dismiss_notice() {
    if (callbacks_.dismiss_notice) callbacks_.dismiss_notice();
}
void MainWindow::search_edited(const QString& text) {
    if (callbacks_.search_edited) callbacks_.search_edited(text);
}
void MainWindow::toggle_group(const QString& key) {
    if (callbacks_.toggle_group) callbacks_.toggle_group(key);
}
void MainWindow::set_kind_filter(int kind) {
    // kind_filter_ stays as it was; it changes only when set_kind_filter_value is called.
    if (callbacks_.set_kind_filter) callbacks_.set_kind_filter(kind);
}
void MainWindow::map_zoom_changed(float zoom) {
    if (callbacks_.map_zoom_changed) callbacks_.map_zoom_changed(zoom);
}
void MainWindow::request_map_image(float x, float y, float width, float height, float viewport_width,
                                   float viewport_height) {
    // The six floats share one type, so the compiler cannot catch a swapped pair; their order must
    // match the handler's signature.
    if (callbacks_.request_map_image) callbacks_.request_map_image(x, y, width, height, viewport_width, viewport_height);
}
void MainWindow::request_sharp_map_image(float x, float y, float width, float height, float viewport_width,
                                         float viewport_height) {
    if (callbacks_.request_sharp_map_image) {
        callbacks_.request_sharp_map_image(x, y, width, height, viewport_width, viewport_height);
    }
}

}  // namespace ostrel
