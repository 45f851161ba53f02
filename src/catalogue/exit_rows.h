#pragma once
// The rows of the exit list: country groups in name order, each header followed by its
// exits while the group is expanded.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue_index.h"
#include "service/records.h"

namespace ostrel {

// Expanded flag per group key, as the user last set it.
using GroupExpansion = std::map<std::string, bool, std::less<>>;

// The group key: the country code, else the code of the country's name, else its normalised name.
std::string exit_group_key(const Exit& exit);

std::optional<bool> group_expansion_of(const GroupExpansion& expansion, std::string_view key);

// A header click: a group shown expanded collapses, any other (collapsed or not shown) expands.
void toggle_group_expansion(GroupExpansion& expansion, const std::string& key, bool shown_expanded);

struct ExitGroupHeader {
    std::size_t group = 0;
    std::size_t first_exit = 0;  // its first shown exit, whose place names the group
    int exit_count = 0;
    int in_service_count = 0;
    NodeKind kind = NodeKind::Unknown;  // shared by every exit of the group, else Unknown
    bool collapsed = false;
};

// One row: a header (index into the headers) or an exit (index into the catalogue).
struct ExitRowSlot {
    bool is_header = false;
    std::size_t index = 0;
    bool operator==(const ExitRowSlot&) const = default;
};

struct ExitRowsLayout {
    std::vector<ExitGroupHeader> headers;  // one per group, in row order
    std::vector<ExitRowSlot> rows;
};

// `shown` are exit indices in catalogue order. A group is expanded while a filter is active,
// else as the user set it, else exactly when it holds the current exit (none: no exit is current).
ExitRowsLayout build_exit_rows(const CatalogueIndex& index, const std::vector<std::size_t>& shown,
                               bool filter_active, std::optional<std::int64_t> current_exit_id,
                               const std::vector<Exit>& exits, const GroupExpansion& expansion);

}  // namespace ostrel
