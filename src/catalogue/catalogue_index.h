#pragma once
// What the catalogue derives from an exit list once, when the list arrives, so that a
// refresh after each keystroke compares prepared texts instead of normalising them again.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/node_kind.h"
#include "map_view/projection.h"
#include "service/records.h"

namespace ostrel {

// One distinct pair of country code and country text among the exits.
struct ExitPlace {
    std::size_t group = 0;
    std::string display;             // display_country_name of the group key, the country as fallback
    std::string display_normalized;  // the group sort key, and a field of the text filter
};

// One country group: the exits whose group key is `key`.
struct ExitGroupFacts {
    std::string key;
    std::string key_normalized;
    std::vector<std::size_t> members_in_exit_order;  // every exit of the group, in exit order
};

struct ExitFacts {
    std::size_t place = 0;
    NodeKind kind = NodeKind::Unknown;
    bool in_service = false;
    std::string country_normalized;
    std::string city_normalized;
    std::string moniker_normalized;
    std::optional<MapPoint> position;
    std::string marker_title;  // upper-cased country, " · ", city
};

struct CatalogueIndex {
    std::vector<ExitPlace> places;
    std::vector<ExitGroupFacts> groups;
    std::vector<ExitFacts> exits;  // one per exit, in catalogue order

    const ExitGroupFacts& group_of(std::size_t exit) const { return groups[places[exits[exit].place].group]; }
    const ExitPlace& place_of(std::size_t exit) const { return places[exits[exit].place]; }
};

CatalogueIndex index_catalogue(const std::vector<Exit>& exits);

// Order of the exits inside a group: in service first, then city, then moniker, both by
// their raw bytes. Equal exits keep their order (callers sort stably).
bool exit_order_before(const Exit& a, const Exit& b);

}  // namespace ostrel
