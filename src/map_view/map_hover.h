#pragma once
// The node marker the world map's caption names. Pointer entries and exits arrive one at a
// time; when the pointer moves onto an overlapping marker, the newer marker's entry may come
// before the older one's exit, which must then leave the newer one named.

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel {

struct MapHover {
    std::optional<std::int64_t> exit_id;  // the marker under the pointer; none when it left all
    std::string title;                    // the last hovered marker's, kept after it is left
    std::string subtitle;
    bool operator==(const MapHover&) const = default;
};

void map_hover_entered(MapHover& hover, std::int64_t exit_id, const std::string& title, const std::string& subtitle);
void map_hover_left(MapHover& hover, std::int64_t exit_id);

}  // namespace ostrel
