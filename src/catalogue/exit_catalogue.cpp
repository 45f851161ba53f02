/*
 * Holds the last exit list with the texts and rows derived from it, and turns the current filters
 * into window counts, rows, markers and a route. Storing a list builds the index and one ready row
 * per exit; it does not touch the window, so a refresh must follow. A refresh works on exit
 * indices, copies the ready rows they select, and ends with the markers, the route and the current
 * exit's texts. Indices point into the stored list and lose their meaning when another list is
 * stored.
 */
#include "catalogue/exit_catalogue.h"

#include <algorithm>
#include <limits>

#include "catalogue/current_exit.h"
#include "catalogue/exit_query.h"
#include "flags/flag_image.h"
#include "ui/main_window.h"

namespace ostrel {
namespace {

// Follows the count of a marker that stands for several exits.
constexpr const char* SEVERAL_EXITS_SUFFIX = " sorties ici";

QString qt_text(const std::string& text) { return QString::fromStdString(text); }

// Sizes above the largest int are capped before the cast, so a count cannot turn negative.
int count_of(std::size_t n) { return static_cast<int>(std::min<std::size_t>(n, std::numeric_limits<int>::max())); }

ExitListItem header_row_item(const ExitCatalogue& catalogue, const ExitGroupHeader& header, std::size_t first_place) {
    // The copy brings the key, the flag and the header mark; the lines below add what depends on
    // the shown exits.
    ExitListItem item = catalogue.group_items()[header.group];
    item.title = catalogue.place_titles()[first_place];
    item.exit_count = header.exit_count;
    item.kind = static_cast<int>(header.kind);
    item.in_service_count = header.in_service_count;
    item.collapsed = header.collapsed;
    item.in_service = header.in_service_count > 0;
    return item;
}

std::vector<ExitListItem> exit_list_items(const ExitCatalogue& catalogue, const ExitRowsLayout& layout) {
    std::vector<ExitListItem> items;
    items.reserve(layout.rows.size());
    for (const ExitRowSlot& slot : layout.rows) {
        if (!slot.is_header) {
            items.push_back(catalogue.exit_items()[slot.index]);
            continue;
        }
        const ExitGroupHeader& header = layout.headers[slot.index];
        // The title comes from the place of the group's first shown exit, so a filter can change
        // the title of a header.
        items.push_back(header_row_item(catalogue, header, catalogue.index().exits[header.first_exit].place));
    }
    return items;
}

bool map_nodes_equal(const MapNodesModel& current, const std::vector<MapNodeItem>& nodes) {
    return current.rows() == nodes;
}

}  // namespace

ExitCatalogue& exit_catalogue() {
    // Each thread that calls this gets its own catalogue. A list stored from another thread would
    // not be seen by the UI thread.
    thread_local ExitCatalogue catalogue;
    return catalogue;
}

QString TextPool::operator()(const std::string& text) {
    // One lookup both finds and inserts. A new text first gets an empty QString, which is
    // converted once; later calls return copies that share its data.
    const auto [at, added] = texts_.try_emplace(text);
    if (added) at->second = qt_text(text);
    return at->second;
}

ExitListItem exit_row_item(const Exit& exit, const QString& group_key, TextPool& texts) {
    ExitListItem item;
    item.asn = exit.asn ? texts(*exit.asn) : QString();
    item.key = group_key;
    item.title = texts(exit.city);
    item.subtitle = qt_text(exit.moniker);
    item.exit_id = exit.id;
    item.kind = static_cast<int>(node_kind_of(exit));
    item.in_service = exit_in_service(exit);
    return item;
}

void ExitCatalogue::store(std::vector<Exit> exits) {
    // The periodic refresh mostly brings the same list again: what is derived from it stands.
    if (exits == exits_) return;
    exits_ = std::move(exits);
    // The index must be rebuilt before the loops below, because groups, places and exits are all
    // read through it.
    index_ = index_catalogue(exits_);
    group_items_.clear();
    group_items_.reserve(index_.groups.size());
    for (const ExitGroupFacts& group : index_.groups) {
        ExitListItem item;
        item.key = qt_text(group.key);
        item.flag = flag_for_code(group.key);
        item.has_flag = flag_exists(group.key);
        item.is_header = true;
        // Items are pushed in the order of index_.groups, so a group number is also a position in
        // group_items_. The place titles, exit rows and marker titles match their own lists in the
        // same way.
        group_items_.push_back(std::move(item));
    }
    place_titles_.clear();
    for (const ExitPlace& place : index_.places) place_titles_.push_back(qt_text(place.display));
    exit_items_.clear();
    marker_titles_.clear();
    exit_items_.reserve(exits_.size());
    marker_titles_.reserve(exits_.size());
    // The pool can go at the end of the call: QString counts its references, so the stored rows
    // keep the shared texts alive.
    TextPool texts;
    for (std::size_t i = 0; i < exits_.size(); ++i) {
        // Rows of one group share the key text.
        exit_items_.push_back(exit_row_item(exits_[i], group_items_[index_.places[index_.exits[i].place].group].key, texts));
        marker_titles_.push_back(texts(index_.exits[i].marker_title));
    }
}

void store_catalogue_exits(std::vector<Exit> exits) { exit_catalogue().store(std::move(exits)); }

// An empty list takes the same path as a full one, so the derived lists are rebuilt from it and do
// not keep old rows.
void clear_catalogue_exits() { exit_catalogue().store({}); }

void refilter_exits(MainWindow& window) { refresh_exit_list(window, exit_query(window.search_text().toStdString())); }

void refresh_exit_list(MainWindow& window, const std::string& query) {
    const ExitCatalogue& catalogue = exit_catalogue();
    const CatalogueIndex& index = catalogue.index();
    window.set_total_count(count_of(catalogue.exits().size()));

    // These matches ignore the kind filter, so the matching, residential and datacenter counts
    // stay the same when only that filter changes. They must be counted before the vector is moved
    // into filter_by_kind.
    std::vector<std::size_t> matches = collect_query_matches(index, query);
    window.set_matching_count(count_of(matches.size()));
    const auto of_kind = [&](NodeKind kind) {
        return std::count_if(matches.begin(), matches.end(), [&](std::size_t e) { return index.exits[e].kind == kind; });
    };
    window.set_residential_count(count_of(static_cast<std::size_t>(of_kind(NodeKind::Residential))));
    window.set_datacenter_count(count_of(static_cast<std::size_t>(of_kind(NodeKind::Datacenter))));

    const int kind_filter = window.kind_filter();
    const std::vector<std::size_t> shown = filter_by_kind(index, std::move(matches), kind_filter);
    // Any query text or a kind filter of 0 or more counts as active, which opens every group that
    // has a shown exit.
    const bool filter_active = !query.empty() || kind_filter >= 0;

    const ExitRowsLayout layout = build_exit_rows(index, shown, filter_active, window.current_exit_id(),
                                                  catalogue.exits(), catalogue.group_expansion);
    window.set_country_count(count_of(layout.headers.size()));
    std::vector<ExitListItem> rows = exit_list_items(catalogue, layout);
    // The model is written only when a row differs, so a refresh that changes nothing does not
    // reset the list.
    if (!exit_rows_equal(window.exit_rows(), rows)) window.exit_rows().set_rows(std::move(rows));

    window.set_shown_count(count_of(shown.size()));
    cluster_map_markers(window, shown);
    // All stored exits are searched, not just the shown ones, so filtering out the current exit
    // does not stop its texts from being updated.
    show_current_exit(window, catalogue.exits());
}

bool exit_rows_equal(const ExitRowsModel& current, const std::vector<ExitListItem>& rows) {
    return current.rows() == rows;
}

void toggle_group_expansion(MainWindow& window, const std::string& key) {
    const QString wanted = qt_text(key);
    const auto& rows = window.exit_rows().rows();
    // The state is read from the rows in the window, not from the stored flags: a group can be
    // open through a filter or the current exit with no flag stored. The rows must therefore still
    // be those the user clicked.
    const bool shown_expanded = std::any_of(rows.begin(), rows.end(), [&](const ExitListItem& row) {
        return row.is_header && !row.collapsed && row.key == wanted;
    });
    toggle_group_expansion(exit_catalogue().group_expansion, key, shown_expanded);
}

MapNodeItem map_node_item(const MarkerCluster& cluster) {
    const ExitCatalogue& catalogue = exit_catalogue();
    const std::size_t r = cluster.representative;
    MapNodeItem item;
    // A single exit shows its moniker; a cluster of 3 shows "3 sorties ici".
    item.subtitle = cluster.count == 1 ? catalogue.exit_items()[r].subtitle
                                       : QString::number(cluster.count) + QLatin1String(SEVERAL_EXITS_SUFFIX);
    item.title = catalogue.marker_titles()[r];
    item.count = cluster.count;
    // The id, title and kind all come from the representative, so a merged marker stands for that
    // one exit.
    item.exit_id = catalogue.exits()[r].id;
    item.kind = static_cast<int>(catalogue.index().exits[r].kind);
    item.x = cluster.position.x;
    item.y = cluster.position.y;
    item.in_service = cluster.in_service;
    return item;
}

void refresh_map_markers(MainWindow& window) {
    const std::string query = exit_query(window.search_text().toStdString());
    cluster_map_markers(window, collect_filtered_exits(exit_catalogue().index(), query, window.kind_filter()));
}

void cluster_map_markers(MainWindow& window, const std::vector<std::size_t>& shown) {
    const ExitCatalogue& catalogue = exit_catalogue();
    const MapMarkers markers = cluster_map_markers(catalogue.index(), shown, catalogue.marker_zoom);
    window.set_off_map_count(markers.off_map_count);
    std::vector<MapNodeItem> nodes;
    nodes.reserve(markers.clusters.size());
    for (const MarkerCluster& cluster : markers.clusters) nodes.push_back(map_node_item(cluster));
    if (!map_nodes_equal(window.map_nodes(), nodes)) window.map_nodes().set_rows(std::move(nodes));
    // Every marker refresh also renews the route, which is how a changed exit list or current exit
    // reaches it.
    route_polyline(window);
}

void show_entry_location(MainWindow& window, const Relay& relay) {
    const EntryPlacement placement = entry_location_of(relay);
    window.set_entry_location(qt_text(placement.location));
    if (placement.position) {
        window.set_entry_x(placement.position->x);
        window.set_entry_y(placement.position->y);
        window.set_entry_on_map(true);
    } else {
        // The old x and y stay in the window, so they may be read only while entry_on_map is true,
        // as route_polyline does.
        window.set_entry_on_map(false);
    }
    // This has to come last, since the route reads the entry position back from the window.
    route_polyline(window);
}

void route_polyline(MainWindow& window) {
    const ExitCatalogue& catalogue = exit_catalogue();
    std::vector<MapPointItem> points;
    const std::optional<qint64> current_id = window.current_exit_id();
    // The lookup covers the whole list, so the route stays when a filter hides the current exit.
    const std::optional<std::size_t> current = current_id ? find_exit(catalogue.exits(), *current_id) : std::nullopt;
    if (current && window.entry_on_map()) {
        if (const auto& position = catalogue.index().exits[*current].position) {
            for (const MapPoint p : route_polyline(MapPoint{window.entry_x(), window.entry_y()}, *position)) {
                points.push_back({p.x, p.y});
            }
        }
    }
    // The route is written again on every call, changed or not.
    window.route_points().clear();
    // Without a current exit, an entry on the map or an exit position, points is empty and the
    // route disappears.
    window.route_points().set_rows(std::move(points));
}

}  // namespace ostrel
