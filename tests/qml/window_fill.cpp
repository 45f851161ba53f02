/*
 * Turns plain values from QML tests into the typed writes that the window takes, keeping no state
 * of its own. Ids go from text to an optional id, and rows are built completely in a local vector
 * before the model receives them in one call. Resetting the window empties its models and puts its
 * scalar values back, so that one test's data does not show in the next.
 */
#include "window_fill.h"

#include <QVariantMap>

#include <vector>

#include "flags/flag_image.h"
#include "ui/exit_id_text.h"

namespace ostrel::test {

void reset_window(MainWindow& window) {
    window.exit_rows().clear();
    window.map_nodes().clear();
    window.set_current_exit_id(std::nullopt);
    window.set_pending_exit_id(std::nullopt);
    window.set_busy(false);
    window.set_kind_filter_value(-1);
    window.set_search_text(QString());
    window.set_can_return_to_tunnel(false);
    window.set_current_exit_key(QString());
    window.set_notice_text(QString());
    // The braced list compiles because these setters share one signature; a setter with another
    // parameter type needs a call of its own.
    for (auto set : {&MainWindow::set_matching_count, &MainWindow::set_residential_count,
                     &MainWindow::set_datacenter_count, &MainWindow::set_shown_count, &MainWindow::set_total_count,
                     &MainWindow::set_country_count}) {
        (window.*set)(0);
    }
}

void set_current_exit(MainWindow& window, const QString& id) { window.set_current_exit_id(exit_id_from_text(id)); }

void set_pending_exit(MainWindow& window, const QString& id) { window.set_pending_exit_id(exit_id_from_text(id)); }

void set_exit_rows(MainWindow& window, const QVariantList& rows) {
    std::vector<ExitListItem> items;
    items.reserve(static_cast<std::size_t>(rows.size()));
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
        // The row's key doubles as the flag's code, so it must be read before this line; without
        // has_flag the item keeps its default flag.
        if (item.has_flag) item.flag = flag_for_code(item.key.toStdString());
        item.kind = m.value(QStringLiteral("kind")).toInt();
        item.in_service = m.value(QStringLiteral("in_service")).toBool();
        // An item holds a plain number, so a header or any row whose text yields no id gets -1.
        item.exit_id = exit_id_from_text(m.value(QStringLiteral("exit_id")).toString()).value_or(-1);
        items.push_back(std::move(item));
    }
    window.exit_rows().set_rows(std::move(items));
}

}  // namespace ostrel::test
