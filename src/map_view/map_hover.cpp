/*
 * Tracks the hovered marker: an entry overwrites everything, an exit clears only the id, and only
 * its own.
 */
#include "map_view/map_hover.h"

namespace ostrel {

void map_hover_entered(MapHover& hover, std::int64_t exit_id, const std::string& title, const std::string& subtitle) {
    hover.exit_id = exit_id;
    hover.title = title;
    hover.subtitle = subtitle;
}

void map_hover_left(MapHover& hover, std::int64_t exit_id) {
    if (hover.exit_id == exit_id) hover.exit_id.reset();
}

}  // namespace ostrel
