#include "catalogue/exit_catalogue.h"

#include "catalogue/places.h"
#include "main/status_texts.h"
#include "ui/main_window.h"

// Interim catalogue: counts and the current exit only; no rows, markers or route yet.
namespace ostrel {

ExitCatalogue& exit_catalogue() {
    thread_local ExitCatalogue catalogue;
    return catalogue;
}

std::string exit_group_key(const Exit& exit) {
    if (auto code = resolve_country_code(exit.country_code, exit.country)) return *code;
    return normalize_place_name(exit.country);
}

void store_catalogue_exits(std::vector<Exit> exits) { exit_catalogue().exits = std::move(exits); }

void clear_catalogue_exits() { exit_catalogue().exits.clear(); }

void refilter_exits(MainWindow& window) {
    const auto& exits = exit_catalogue().exits;
    const int total = static_cast<int>(exits.size());
    window.set_total_count(total);
    window.set_matching_count(total);
    window.set_shown_count(total);
    show_current_exit(window, exits);
}

void toggle_group_expansion(const std::string& key) {
    auto& expansion = exit_catalogue().group_expansion;
    expansion[key] = !expansion[key];
}

void refresh_map_markers(MainWindow&) {}

void show_entry_location(MainWindow& window, const Relay& relay) {
    window.set_entry_location(QString::fromStdString(relay.city + " · " + relay.country));
}

}  // namespace ostrel
