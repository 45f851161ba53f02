/*
 * Turns the shown exits into a flat list of header and exit rows. A first pass gathers counts and
 * kinds per group, the groups are then sorted by display name, and a last pass writes each header
 * and, if it is expanded, its shown members. Rows hold only indices, so the caller must read them
 * against the same index and exit list.
 */
#include "catalogue/exit_rows.h"

#include <algorithm>
#include <numeric>

#include "catalogue/places.h"

namespace ostrel {

std::string exit_group_key(const Exit& exit) {
    if (auto code = resolve_country_code(exit.country_code, exit.country)) return *code;
    return normalize_place_name(exit.country);
}

std::optional<bool> group_expansion_of(const GroupExpansion& expansion, std::string_view key) {
    const auto found = expansion.find(key);
    if (found == expansion.end()) return std::nullopt;
    return found->second;
}

void toggle_group_expansion(GroupExpansion& expansion, const std::string& key, bool shown_expanded) {
    // The flag stored is the opposite of what was on screen, not of the old flag. A group open
    // only because it holds the current exit has no flag yet, and its first click stores false.
    expansion.insert_or_assign(key, !shown_expanded);
}

namespace {

// A group as the shown exits fill it, before ordering.
struct GroupDraft {
    std::size_t group = 0;
    std::size_t first_exit = 0;
    int exit_count = 0;
    int in_service_count = 0;
    NodeKind kind = NodeKind::Unknown;
    bool mixed_kinds = false;
    bool holds_current = false;
};

std::vector<GroupDraft> group_shown_exits(const CatalogueIndex& index, const std::vector<std::size_t>& shown,
                                          std::optional<std::int64_t> current_exit_id, const std::vector<Exit>& exits) {
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    // Maps a group number to its position in drafts, with none for a group not met yet, so one
    // pass over the exits is enough.
    std::vector<std::size_t> draft_of_group(index.groups.size(), none);
    std::vector<GroupDraft> drafts;
    for (const std::size_t e : shown) {
        const ExitFacts& facts = index.exits[e];
        const std::size_t group = index.places[facts.place].group;
        if (draft_of_group[group] == none) {
            draft_of_group[group] = drafts.size();
            // The counts start at 0 because the lines below also count this first exit. Its kind
            // is the one later exits are compared with.
            drafts.push_back({group, e, 0, 0, facts.kind, false, false});
        }
        GroupDraft& draft = drafts[draft_of_group[group]];
        ++draft.exit_count;
        if (facts.in_service) ++draft.in_service_count;
        if (facts.kind != draft.kind) draft.mixed_kinds = true;
        // An empty current_exit_id equals no id, so no group is then marked.
        if (exits[e].id == current_exit_id) draft.holds_current = true;
    }
    return drafts;
}

}  // namespace

ExitRowsLayout build_exit_rows(const CatalogueIndex& index, const std::vector<std::size_t>& shown,
                               bool filter_active, std::optional<std::int64_t> current_exit_id,
                               const std::vector<Exit>& exits, const GroupExpansion& expansion) {
    std::vector<GroupDraft> drafts = group_shown_exits(index, shown, current_exit_id, exits);
    if (drafts.size() >= 2) {
        // The stable sort keeps groups with equal names in the order of their first shown exit.
        std::stable_sort(drafts.begin(), drafts.end(), [&](const GroupDraft& a, const GroupDraft& b) {
            return index.place_of(a.first_exit).display_normalized < index.place_of(b.first_exit).display_normalized;
        });
    }

    // A group lists all its members, filtered out or not; these flags tell in one step which to
    // show.
    std::vector<char> is_shown(index.exits.size(), 0);
    for (const std::size_t e : shown) is_shown[e] = 1;

    ExitRowsLayout layout;
    layout.headers.reserve(drafts.size());
    layout.rows.reserve(drafts.size() + shown.size());
    for (const GroupDraft& draft : drafts) {
        const ExitGroupFacts& group = index.groups[draft.group];
        // A stored false wins over holds_current, so a user can close the current exit's group,
        // but an active filter overrides both.
        const bool expanded =
            filter_active || group_expansion_of(expansion, group.key).value_or(draft.holds_current);
        // The size is read before the header is pushed, so it is the index that header is about to
        // get.
        layout.rows.push_back({true, layout.headers.size()});
        layout.headers.push_back({draft.group, draft.first_exit, draft.exit_count,
                                  draft.in_service_count, draft.mixed_kinds ? NodeKind::Unknown : draft.kind,
                                  !expanded});
        if (!expanded) continue;
        for (const std::size_t e : group.members_in_exit_order) {
            if (is_shown[e]) layout.rows.push_back({false, e});
        }
    }
    return layout;
}

}  // namespace ostrel
