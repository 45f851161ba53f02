#pragma once
// The UI thread's memory of the exit list, and the refreshes that write it into the window.

#include <QString>

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "catalogue/catalogue_index.h"
#include "catalogue/exit_rows.h"
#include "catalogue/map_markers.h"
#include "service/records.h"
#include "ui/list_records.h"

namespace ostrel {

class MainWindow;
class ExitRowsModel;

// Hands out one shared QString per distinct text, so that the rows of a long list share the
// texts they repeat (cities, networks, marker titles) and copying a row touches little memory.
class TextPool {
public:
    QString operator()(const std::string& text);

private:
    std::unordered_map<std::string, QString> texts_;
};

class ExitCatalogue {
public:
    // The last exit list, in the order the service sent it.
    const std::vector<Exit>& exits() const { return exits_; }
    const CatalogueIndex& index() const { return index_; }
    // The exit row of each exit, and its marker title, made when the list arrives.
    const std::vector<ExitListItem>& exit_items() const { return exit_items_; }
    const std::vector<QString>& marker_titles() const { return marker_titles_; }
    // Per group: its key and flag, as a header row carries them.
    const std::vector<ExitListItem>& group_items() const { return group_items_; }
    const std::vector<QString>& place_titles() const { return place_titles_; }

    // Replaces the exits and everything derived from them.
    void store(std::vector<Exit> exits);

    // Outlive a sign-out: only toggle_group_expansion and the zoom handler write them.
    GroupExpansion group_expansion;
    float marker_zoom = 1.0f;

private:
    std::vector<Exit> exits_;
    CatalogueIndex index_;
    std::vector<ExitListItem> exit_items_;
    std::vector<QString> marker_titles_;
    std::vector<ExitListItem> group_items_;
    std::vector<QString> place_titles_;
};

// The UI thread's catalogue, made on first use.
ExitCatalogue& exit_catalogue();

void store_catalogue_exits(std::vector<Exit> exits);
void clear_catalogue_exits();

// Recomputes the counts, rows, markers, route and current-exit texts from the stored exits,
// the filter text and the kind filter.
void refilter_exits(MainWindow& window);
void refresh_exit_list(MainWindow& window, const std::string& query);

// A click on a group header: stores the group's new expanded flag; the caller refilters.
void toggle_group_expansion(MainWindow& window, const std::string& key);

ExitListItem exit_row_item(const Exit& exit, const QString& group_key, TextPool& texts);
bool exit_rows_equal(const ExitRowsModel& current, const std::vector<ExitListItem>& rows);

// Re-clusters the markers of the filtered exits (after a zoom change); the list stays.
void refresh_map_markers(MainWindow& window);
void cluster_map_markers(MainWindow& window, const std::vector<std::size_t>& shown);
MapNodeItem map_node_item(const MarkerCluster& cluster);

void show_entry_location(MainWindow& window, const Relay& relay);
void route_polyline(MainWindow& window);

}  // namespace ostrel
