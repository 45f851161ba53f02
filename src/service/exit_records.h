#pragma once
// Readers of the exit and relay lists and of their records' map position.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "service/json_reader.h"
#include "service/records.h"

namespace ostrel {

// A position key and its value, kept from a record's object until its keys are complete.
struct PositionPair {
    std::string key;
    JsonValueSummary value;
};

// Whether the key is one of the six keys of a map position.
bool is_position_key(std::string_view key);

// The position from an object's leftover pairs; the error is the message without a position.
Result<Coords> parse_coords(std::span<const PositionPair> pairs);

JsonResult<Exit> parse_exit(JsonReader& reader);
JsonResult<Relay> parse_relay(JsonReader& reader);

// Whole reply bodies of the exit and relay lists.
JsonResult<std::vector<Exit>> parse_exit_list(std::string_view body);
JsonResult<std::vector<Relay>> parse_relay_list(std::string_view body);

}  // namespace ostrel
