#pragma once
// The record of the routes the embedded path added to the routing table: kept in the protected
// program-data folder while they stand, so that a run killed before it could remove them has
// them removed at the next start.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "tunnel/commands.h"
#include "tunnel/routes.h"

namespace ostrel {

// `PROGRAMDATA`, "OstrelVPN", "added-routes".
std::filesystem::path route_record_path();

// One line per route: "relay <relay address> <gateway> <gateway interface index>".
std::string route_record_text(const std::vector<RelayRoute>& routes);
// The routes of a record; a line that is not exactly such a route is skipped, so that nothing
// but a relay host route is ever removed on the record's word.
std::vector<RelayRoute> parse_route_record(std::string_view text);

// Writes the record (replacing it); the folder and file are readable by the program's user only.
Status<> record_added_routes(const std::vector<RelayRoute>& routes);
// Removes the record: what it named is gone.
void forget_added_routes();
// Removes every route the record names, then the record.
void remove_recorded_routes(const CommandRunner& runner);

}  // namespace ostrel
