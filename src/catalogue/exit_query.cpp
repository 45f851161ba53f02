/*
 * Selects exits by a plain substring search over normalised texts, then by node kind. The query
 * must have gone through exit_query, because the comparison itself ignores neither case nor
 * accents. Results are indices in ascending order, which the row layout relies on.
 */
#include "catalogue/exit_query.h"

#include "catalogue/exit_rows.h"
#include "catalogue/places.h"

namespace ostrel {
namespace {

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The fields are views into the index and hold only while it is unchanged.
SearchFields search_fields_of(const CatalogueIndex& index, std::size_t exit) {
    const ExitFacts& facts = index.exits[exit];
    return {facts.country_normalized, facts.city_normalized, facts.moniker_normalized,
            index.group_of(exit).key_normalized, index.place_of(exit).display_normalized};
}

}  // namespace

std::string exit_query(std::string_view search_text) {
    const std::string normalized = normalize_place_name(search_text);
    std::string_view query = normalized;
    while (!query.empty() && is_ascii_space(query.front())) query.remove_prefix(1);
    while (!query.empty() && is_ascii_space(query.back())) query.remove_suffix(1);
    // The view points into the local string, so the trimmed part is copied before that string is
    // destroyed.
    return std::string(query);
}

bool fields_match_query(const SearchFields& fields, std::string_view query) {
    if (query.empty()) return true;
    for (std::string_view field : {fields.country, fields.city, fields.moniker, fields.key, fields.display}) {
        if (field.find(query) != std::string_view::npos) return true;
    }
    return false;
}

bool exit_matches_query(const Exit& exit, std::string_view query) {
    if (query.empty()) return true;
    // Each text needs a named local because SearchFields holds only views. This version normalises
    // on every call, while collect_query_matches reads texts the index already holds.
    const std::string key = exit_group_key(exit);
    const std::string country = normalize_place_name(exit.country);
    const std::string city = normalize_place_name(exit.city);
    const std::string moniker = normalize_place_name(exit.moniker);
    const std::string key_normalized = normalize_place_name(key);
    const std::string display = normalize_place_name(display_country_name(key, exit.country));
    return fields_match_query({country, city, moniker, key_normalized, display}, query);
}

std::vector<std::size_t> collect_query_matches(const CatalogueIndex& index, std::string_view query) {
    std::vector<std::size_t> matches;
    matches.reserve(index.exits.size());
    for (std::size_t i = 0; i < index.exits.size(); ++i) {
        if (fields_match_query(search_fields_of(index, i), query)) matches.push_back(i);
    }
    return matches;
}

std::vector<std::size_t> filter_by_kind(const CatalogueIndex& index, std::vector<std::size_t> exits, int kind_filter) {
    if (kind_filter < 0) return exits;
    // Erasing keeps the remaining indices in order. A filter of 0 or more is tested against each
    // exit's kind; a negative one has already returned the list untouched.
    std::erase_if(exits, [&](std::size_t i) { return !kind_passes(index.exits[i].kind, kind_filter); });
    return exits;
}

std::vector<std::size_t> collect_filtered_exits(const CatalogueIndex& index, std::string_view query, int kind_filter) {
    return filter_by_kind(index, collect_query_matches(index, query), kind_filter);
}

}  // namespace ostrel
