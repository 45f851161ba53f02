/*
 * Installs handlers in the window's callback table that log what reaches them, and writes test
 * data the other way, into the window's properties and row model. A chosen exit id goes into one
 * list and the other callbacks handled here go through record into a second, and both lists
 * announce a change with the same signal. The handlers capture this, so the probe has to stay
 * alive for as long as the window can invoke them. Resetting empties the lists and the window's
 * values but leaves the handlers installed.
 */
#include "facade_probe.h"

#include <QVariantMap>

#include "ui/exit_id_text.h"

namespace ostrel::test {

FacadeProbe::FacadeProbe(MainWindow& window) : window_(window) {
    MainWindowCallbacks& cb = window_.callbacks();
    cb.choose_exit = [this](qint64 id) {
        chosen_.push_back(QString::number(id));
        emit recorded();
    };
    cb.back_to_tunnel = [this] { record(QStringLiteral("back_to_tunnel")); };
    cb.sign_in = [this] { record(QStringLiteral("sign_in")); };
    cb.sign_out = [this] { record(QStringLiteral("sign_out")); };
    cb.change_exit = [this] { record(QStringLiteral("change_exit")); };
    cb.close_tunnel = [this] { record(QStringLiteral("close_tunnel")); };
    cb.dismiss_notice = [this] { record(QStringLiteral("dismiss_notice")); };
    // Logs the argument and then the window's own search text at that moment, so a test sees
    // whether the property was already written when the callback ran: "fr" in both gives
    // "search_edited:fr:fr".
    cb.search_edited = [this](const QString& text) {
        record(QStringLiteral("search_edited:") + text + QStringLiteral(":") + window_.search_text());
    };
    cb.toggle_group = [this](const QString& key) { record(QStringLiteral("toggle_group:") + key); };
    cb.set_kind_filter = [this](int kind) { record(QStringLiteral("set_kind_filter:") + QString::number(kind)); };
}

void FacadeProbe::record(const QString& call) {
    calls_.push_back(call);
    emit recorded();
}

void FacadeProbe::reset() {
    chosen_.clear();
    calls_.clear();
    window_.exit_rows().clear();
    window_.set_current_exit_id(std::nullopt);
    window_.set_pending_exit_id(std::nullopt);
    window_.set_busy(false);
    window_.set_kind_filter_value(-1);
    window_.set_search_text(QString());
    window_.set_can_return_to_tunnel(false);
    window_.set_current_exit_key(QString());
    for (auto set : {&MainWindow::set_matching_count, &MainWindow::set_residential_count,
                     &MainWindow::set_datacenter_count, &MainWindow::set_shown_count, &MainWindow::set_total_count,
                     &MainWindow::set_country_count}) {
        (window_.*set)(0);
    }
    // The lists were cleared without record, so bindings on chosen and calls need this signal to
    // read them again.
    emit recorded();
}

void FacadeProbe::set_current_exit(const QString& id) { window_.set_current_exit_id(exit_id_from_text(id)); }

void FacadeProbe::set_pending_exit(const QString& id) { window_.set_pending_exit_id(exit_id_from_text(id)); }

void FacadeProbe::set_kind_filter(int kind) { window_.set_kind_filter_value(kind); }

// A field absent from an object becomes false, an empty string or 0, so a row without kind gets 0
// and not the -1 that reset writes to the filter.
void FacadeProbe::set_exit_rows(const QVariantList& rows) {
    std::vector<ExitListItem> items;
    for (const QVariant& v : rows) {
        const QVariantMap m = v.toMap();
        ExitListItem item;
        item.is_header = m.value(QStringLiteral("is_header")).toBool();
        item.key = m.value(QStringLiteral("key")).toString();
        item.title = m.value(QStringLiteral("title")).toString();
        item.subtitle = m.value(QStringLiteral("subtitle")).toString();
        item.exit_count = m.value(QStringLiteral("exit_count")).toInt();
        item.collapsed = m.value(QStringLiteral("collapsed")).toBool();
        item.has_flag = m.value(QStringLiteral("has_flag")).toBool();
        item.kind = m.value(QStringLiteral("kind")).toInt();
        item.in_service = m.value(QStringLiteral("in_service")).toBool();
        // Text that yields no id is stored as -1.
        item.exit_id = exit_id_from_text(m.value(QStringLiteral("exit_id")).toString()).value_or(-1);
        items.push_back(std::move(item));
    }
    window_.exit_rows().set_rows(std::move(items));
}

}  // namespace ostrel::test
