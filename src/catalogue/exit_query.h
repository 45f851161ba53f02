#pragma once
// The text and node-kind filters of the exit list.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue_index.h"
#include "service/records.h"

namespace ostrel {

// The filter text as the comparisons use it: normalised, then trimmed once more.
std::string exit_query(std::string_view search_text);

// The normalised texts an exit is searched by.
struct SearchFields {
    std::string_view country;
    std::string_view city;
    std::string_view moniker;
    std::string_view key;
    std::string_view display;
};

bool fields_match_query(const SearchFields& fields, std::string_view query);

// Whether the exit's country, city, moniker, group key or display country contains the query.
bool exit_matches_query(const Exit& exit, std::string_view query);

// The exits (indices, catalogue order) that match the query; the kind filter is not applied.
std::vector<std::size_t> collect_query_matches(const CatalogueIndex& index, std::string_view query);

// The exits that match the query and pass the kind filter (negative: every kind).
std::vector<std::size_t> collect_filtered_exits(const CatalogueIndex& index, std::string_view query, int kind_filter);

// Keeps the exits that pass the kind filter, in order.
std::vector<std::size_t> filter_by_kind(const CatalogueIndex& index, std::vector<std::size_t> exits, int kind_filter);

}  // namespace ostrel
