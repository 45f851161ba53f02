#pragma once
// The UI thread's memory of the exit list, and the refreshes that write it into the window.

#include <map>
#include <string>
#include <vector>

#include "service/records.h"

namespace ostrel {

class MainWindow;

struct ExitCatalogue {
    std::vector<Exit> exits;
    std::map<std::string, bool> group_expansion;
    float marker_zoom = 1.0f;
};

// The UI thread's catalogue, made on first use.
ExitCatalogue& exit_catalogue();

// The key of an exit's country group.
std::string exit_group_key(const Exit& exit);

void store_catalogue_exits(std::vector<Exit> exits);
void clear_catalogue_exits();
void refilter_exits(MainWindow& window);
void toggle_group_expansion(const std::string& key);
void refresh_map_markers(MainWindow& window);
void show_entry_location(MainWindow& window, const Relay& relay);

}  // namespace ostrel
