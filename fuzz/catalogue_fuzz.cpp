// Exit lists come from the service: any texts, coordinates and zoom must give rows and
// markers that account for every shown exit, with the prepared index agreeing with the
// direct text test.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogue_index.h"
#include "catalogue/exit_query.h"
#include "catalogue/exit_rows.h"
#include "catalogue/map_markers.h"

namespace {

// One flag decides whether there is a coordinate at all, a second whether it spans every finite
// double or stays within -200 to 200. The narrow range makes plausible degrees common while still
// overshooting the limits of latitude and longitude.
std::optional<double> maybe_coordinate(FuzzedDataProvider& in) {
    if (!in.ConsumeBool()) return std::nullopt;
    return in.ConsumeBool() ? in.ConsumeFloatingPoint<double>() : in.ConsumeFloatingPointInRange(-200.0, 200.0);
}

ostrel::Exit consume_exit(FuzzedDataProvider& in) {
    ostrel::Exit e;
    // Nine possible ids for up to 64 exits make duplicates common, and the current id drawn from
    // -1 to 6 often matches one of them.
    e.id = in.ConsumeIntegralInRange<std::int64_t>(-2, 6);
    e.country_code = in.ConsumeRandomLengthString(8);
    e.country = in.ConsumeRandomLengthString(24);
    e.city = in.ConsumeRandomLengthString(24);
    e.moniker = in.ConsumeRandomLengthString(12);
    // Random text of at most 12 bytes would hardly ever spell this word, so half of the exits get
    // it outright.
    e.state = in.ConsumeBool() ? "provisioned" : in.ConsumeRandomLengthString(12);
    const int kind = in.ConsumeIntegralInRange(0, 2);
    // 0 leaves the flag unset, 1 makes it true and 2 false.
    if (kind > 0) e.residential = kind == 1;
    e.coords.latitude = maybe_coordinate(in);
    e.coords.longitude = maybe_coordinate(in);
    return e;
}

// A NaN fails each comparison, so it counts as off the map and ends in an abort at the callers.
bool on_map(ostrel::MapPoint p) { return p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 1; }

}  // namespace

// The order of the draws decides which input bytes feed which value, so moving one changes what
// saved inputs mean.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string query = ostrel::exit_query(in.ConsumeRandomLengthString(8));
    const int kind_filter = in.ConsumeIntegralInRange(-1, 2);
    const float zoom = in.ConsumeFloatingPoint<float>();
    const bool filter_active = in.ConsumeBool();
    const bool has_current = in.ConsumeBool();
    // Drawn even when there is no current exit, so that flag does not shift the draws that follow.
    const std::int64_t current_id = in.ConsumeIntegralInRange<std::int64_t>(-1, 6);
    const std::optional<std::int64_t> current = has_current ? std::optional<std::int64_t>(current_id) : std::nullopt;
    ostrel::GroupExpansion expansion;
    expansion[in.ConsumeRandomLengthString(8)] = in.ConsumeBool();
    std::vector<ostrel::Exit> exits;
    while (in.remaining_bytes() > 0 && exits.size() < 64) exits.push_back(consume_exit(in));

    const ostrel::CatalogueIndex index = ostrel::index_catalogue(exits);
    const std::vector<std::size_t> shown = ostrel::collect_filtered_exits(index, query, kind_filter);
    std::size_t expected = 0;
    for (const ostrel::Exit& e : exits) {
        if (ostrel::exit_matches_query(e, query) && ostrel::kind_passes(ostrel::node_kind_of(e), kind_filter)) ++expected;
    }
    if (shown.size() != expected) std::abort();

    const ostrel::ExitRowsLayout rows = ostrel::build_exit_rows(index, shown, filter_active, current, exits, expansion);
    int counted = 0;
    for (const ostrel::ExitGroupHeader& header : rows.headers) counted += header.exit_count;
    if (static_cast<std::size_t>(counted) != shown.size()) std::abort();
    // An active filter must leave no group folded: 2 headers over 5 shown exits give 7 rows.
    // Without a filter the row count may depend on the expansion, so just the header counts are
    // checked.
    if (filter_active && rows.rows.size() != rows.headers.size() + shown.size()) std::abort();

    const ostrel::MapMarkers markers = ostrel::cluster_map_markers(index, shown, zoom);
    int placed = markers.off_map_count;
    for (const ostrel::MarkerCluster& cluster : markers.clusters) {
        placed += cluster.count;
        if (!on_map(cluster.position)) std::abort();
    }
    // Each shown exit must land in one cluster or in the off-map count, whatever the zoom.
    if (static_cast<std::size_t>(placed) != shown.size()) std::abort();

    if (!exits.empty()) {
        ostrel::Relay relay;
        relay.country = exits[0].country;
        relay.city = exits[0].city;
        relay.coords = exits[0].coords;
        // A missing position is fine; one that is given must lie on the map.
        if (const auto position = ostrel::entry_location_of(relay).position; position && !on_map(*position)) std::abort();
    }
    return 0;
}
