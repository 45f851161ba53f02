// Qt Quick Test runner: the QML tests see the MainWindow facade as the singleton the UI uses,
// the module Ostrel.Ui, and CallLog (module OstrelTest), which records every callback the UI
// invokes on the facade and makes the logic's writes from test data.
#include <QGuiApplication>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>
#include <QtQuickTest>

#include "ui/world_map_view.h"
#include "ui/main_window.h"
#include "ui/map_image_item.h"
#include "ui/node_kind_badge_item.h"
#include "ui/window_host.h"
#include "window_fill.h"

namespace {

// Installs a handler on each of the thirteen callbacks that appends "name" or "name(args)".
class CallLog : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList calls READ calls NOTIFY called)

public:
    explicit CallLog(ostrel::MainWindow& window) : window_(window) {
        auto& c = window.callbacks();
        c.sign_in = [this] { add(QStringLiteral("sign_in")); };
        c.sign_out = [this] { add(QStringLiteral("sign_out")); };
        c.choose_exit = [this](qint64 id) { add(QStringLiteral("choose_exit(%1)").arg(id)); };
        c.change_exit = [this] { add(QStringLiteral("change_exit")); };
        c.back_to_tunnel = [this] { add(QStringLiteral("back_to_tunnel")); };
        c.close_tunnel = [this] { add(QStringLiteral("close_tunnel")); };
        c.dismiss_notice = [this] { add(QStringLiteral("dismiss_notice")); };
        c.search_edited = [this](const QString& t) { add(QStringLiteral("search_edited(%1)").arg(t)); };
        c.toggle_group = [this](const QString& k) { add(QStringLiteral("toggle_group(%1)").arg(k)); };
        c.set_kind_filter = [this](int k) { add(QStringLiteral("set_kind_filter(%1)").arg(k)); };
        c.map_zoom_changed = [this](float z) { add(QStringLiteral("map_zoom_changed(%1)").arg(z)); };
        c.request_map_image = [this](float x, float y, float w, float h, float pw, float ph) {
            add(QStringLiteral("request_map_image(%1)").arg(view_text(x, y, w, h, pw, ph)));
        };
        c.request_sharp_map_image = [this](float x, float y, float w, float h, float pw, float ph) {
            add(QStringLiteral("request_sharp_map_image(%1)").arg(view_text(x, y, w, h, pw, ph)));
        };
    }

    QStringList calls() const { return calls_; }
    // The calls a screen makes itself, without the reports of its world map.
    Q_INVOKABLE QStringList screen_calls() const {
        QStringList out;
        for (const QString& c : calls_) {
            if (is_screen_call(c)) out << c;
        }
        return out;
    }
    Q_INVOKABLE void clear() { calls_.clear(); }

    // The logic's writes (window_fill.h).
    Q_INVOKABLE void reset_window() { ostrel::test::reset_window(window_); }
    Q_INVOKABLE void set_current_exit(const QString& id) { ostrel::test::set_current_exit(window_, id); }
    Q_INVOKABLE void set_pending_exit(const QString& id) { ostrel::test::set_pending_exit(window_, id); }
    Q_INVOKABLE void set_exit_rows(const QVariantList& rows) { ostrel::test::set_exit_rows(window_, rows); }
    Q_INVOKABLE void set_kind_filter_value(int kind) { window_.set_kind_filter_value(kind); }
    Q_INVOKABLE void set_map_nodes(const QVariantList& nodes) { ostrel::test::set_map_nodes(window_, nodes); }
    Q_INVOKABLE void set_route_points(const QVariantList& points) { ostrel::test::set_route_points(window_, points); }

signals:
    // Emitted after each call is recorded, with its text.
    void called(const QString& call);
    // The same for the calls that screen_calls() keeps.
    void screen_called(const QString& call);

private:
    // A view as the map reports it, each value to four decimals.
    static QString view_text(float x, float y, float w, float h, float pw, float ph) {
        QStringList parts;
        for (float v : {x, y, w, h, pw, ph}) parts << QString::number(static_cast<double>(v), 'f', 4);
        return parts.join(QLatin1Char(','));
    }

    void add(const QString& call) {
        calls_ << call;
        emit called(call);
        if (is_screen_call(call)) emit screen_called(call);
    }

    static bool is_screen_call(const QString& call) {
        return !call.startsWith(QLatin1String("request_")) && !call.startsWith(QLatin1String("map_zoom_changed"));
    }

    ostrel::MainWindow& window_;
    QStringList calls_;
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    // Runs once per test file, each with an engine of its own; the types are registered once.
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QString::fromLatin1(ostrel::QML_IMPORT_ROOT));
        ostrel::add_image_providers(*engine);
        if (registered_) return;
        registered_ = true;
        ostrel::register_embedded_fonts();
        ostrel::MainWindow::set_qml_instance(&window_);
        qmlRegisterSingletonInstance("OstrelTest", 1, 0, "CallLog", &log_);
    }

private:
    ostrel::MainWindow window_;
    CallLog log_{window_};
    bool registered_ = false;
};

}  // namespace

QUICK_TEST_MAIN_WITH_SETUP(ostrel_qml, Setup)

#include "qml_test_main.moc"
