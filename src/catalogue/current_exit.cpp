/*
 * Looks up one exit by id, either in the catalogue's exits or among the list rows, and passes its
 * title, service state and key to one shared writer. The first entry with the id ends the search.
 */
#include "catalogue/current_exit.h"

#include <optional>
#include <string>

#include "catalogue/exit_rows.h"
#include "catalogue/node_kind.h"
#include "catalogue/places.h"
#include "ui/main_window.h"

namespace ostrel {
namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

std::string current_exit_title_of(const std::string& city, const std::string& key, const std::string& fallback) {
    return city + " · " + display_country_name(key, fallback);
}

void write_current_exit(MainWindow& window, const std::string& title, bool in_service, const std::string& key) {
    window.set_current_exit_title(q(title));
    // The empty text matters: it removes the notice left by a previous exit that was not yet in
    // service.
    window.set_activation_notice(in_service ? QString() : QString::fromUtf8(ACTIVATION_NOTICE_TEXT));
    window.set_current_exit_key(q(key));
}

}  // namespace

void show_current_exit(MainWindow& window, const std::vector<Exit>& exits) {
    const std::optional<qint64> id = window.current_exit_id();
    if (!id) {
        window.set_current_exit_title(QString());
        window.set_activation_notice(QString());
        window.set_current_exit_key(QString());
        return;
    }
    for (const Exit& exit : exits) {
        if (exit.id != *id) continue;
        // The key is computed as for the list groups, so it can be compared with the key of a
        // header row.
        const std::string key = exit_group_key(exit);
        write_current_exit(window, current_exit_title_of(exit.city, key, exit.country), exit_in_service(exit), key);
        return;
    }
}

void show_current_exit_from_rows(MainWindow& window, std::int64_t exit_id) {
    for (const ExitListItem& row : window.exit_rows().rows()) {
        // Headers are skipped before their id counts, since they stand for a group and not for one
        // exit.
        if (row.is_header || row.exit_id != exit_id) continue;
        const std::string key = row.key.toStdString();
        // The key doubles as the fallback name: if the table has no name for "zz", the title ends
        // in "zz".
        write_current_exit(window, current_exit_title_of(row.title.toStdString(), key, key), row.in_service, key);
        return;
    }
}

}  // namespace ostrel
