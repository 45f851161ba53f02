/*
 * Turns an exit list into tables linked by position: each exit points to its place, and each place
 * to its country group. One pass fills the tables, using hash maps that live only during the build
 * to share repeated lookups, and a second pass sorts the members of each group. Group members and
 * exit facts refer to positions in the given list, so the index fits only that list in that order.
 */
#include "catalogue/catalogue_index.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "catalogue/exit_rows.h"
#include "catalogue/map_markers.h"
#include "catalogue/places.h"

namespace ostrel {
namespace {

// Exits of one country share a handful of (code, country) pairs: each pair's key and
// display name are looked up in the tables once.
std::size_t place_of(CatalogueIndex& index, std::unordered_map<std::string, std::size_t>& places,
                     std::unordered_map<std::string, std::size_t>& groups, const Exit& exit) {
    // The code's length first: any bytes may stand in either text.
    std::string pair = std::to_string(exit.country_code.size());
    // The colon ends the length: codes and countries "a", "bc" and "ab", "c" become "1:abc" and
    // "2:abc", which would otherwise collide.
    pair += ':';
    pair += exit.country_code;
    pair += exit.country;
    const auto found = places.find(pair);
    if (found != places.end()) return found->second;

    // Different pairs can lead to the same key, so a new place may join a group that already
    // exists.
    const std::string key = exit_group_key(exit);
    auto group = groups.find(key);
    if (group == groups.end()) {
        // The size is read before the push below, so it is the slot the new group will take.
        group = groups.emplace(key, index.groups.size()).first;
        index.groups.push_back({key, normalize_place_name(key), {}});
    }
    std::string display = display_country_name(key, exit.country);
    std::string display_normalized = normalize_place_name(display);
    index.places.push_back({group->second, std::move(display), std::move(display_normalized)});
    places.emplace(std::move(pair), index.places.size() - 1);
    return index.places.size() - 1;
}

}  // namespace

bool exit_order_before(const Exit& a, const Exit& b) {
    const bool a_in = exit_in_service(a);
    const bool b_in = exit_in_service(b);
    // When just one of the two is in service, that one goes first.
    if (a_in != b_in) return a_in;
    // std::string compares as unsigned bytes, a prefix first.
    if (const int c = a.city.compare(b.city); c != 0) return c < 0;
    return a.moniker < b.moniker;
}

CatalogueIndex index_catalogue(const std::vector<Exit>& exits) {
    CatalogueIndex index;
    std::unordered_map<std::string, std::size_t> places;
    std::unordered_map<std::string, std::size_t> groups;
    std::unordered_map<std::string, std::string> upper_countries;
    index.exits.reserve(exits.size());
    for (std::size_t i = 0; i < exits.size(); ++i) {
        const Exit& exit = exits[i];
        ExitFacts facts;
        facts.place = place_of(index, places, groups, exit);
        // Taken only after place_of, which may grow the group table and move its elements; the
        // reference must not outlive this round.
        ExitGroupFacts& group = index.groups[index.places[facts.place].group];
        group.members_in_exit_order.push_back(i);
        facts.kind = node_kind_of(exit);
        facts.in_service = exit_in_service(exit);
        facts.country_normalized = normalize_place_name(exit.country);
        facts.city_normalized = normalize_place_name(exit.city);
        facts.moniker_normalized = normalize_place_name(exit.moniker);
        facts.position = exit_map_position(exit, group.key);
        // Cached by the raw country text, so each distinct spelling is upper-cased once.
        auto upper = upper_countries.find(exit.country);
        if (upper == upper_countries.end()) upper = upper_countries.emplace(exit.country, upper_case_text(exit.country)).first;
        facts.marker_title = upper->second + " · " + exit.city;
        index.exits.push_back(std::move(facts));
    }
    for (ExitGroupFacts& group : index.groups) {
        // Members were added in list order, so the stable sort leaves exits that compare equal in
        // that order.
        std::stable_sort(group.members_in_exit_order.begin(), group.members_in_exit_order.end(),
                         [&](std::size_t a, std::size_t b) { return exit_order_before(exits[a], exits[b]); });
    }
    return index;
}

}  // namespace ostrel
