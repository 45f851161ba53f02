#pragma once
// The texts of the current exit (title, activation notice, country key), taken from the
// catalogue's exits or from the list rows.

#include <cstdint>
#include <vector>

#include "service/records.h"

namespace ostrel {

class MainWindow;

inline constexpr const char* ACTIVATION_NOTICE_TEXT =
    "Exit still being activated; traffic is leaving by the entry node for now.";

// No current exit empties the three texts; an exit the list does not hold leaves them as they are.
void show_current_exit(MainWindow& window, const std::vector<Exit>& exits);
void show_current_exit_from_rows(MainWindow& window, std::int64_t exit_id);

}  // namespace ostrel
