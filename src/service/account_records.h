#pragma once
// Readers of the sign-in and account records and of a refused call's body.

#include <string_view>

#include "service/json_reader.h"
#include "service/records.h"

namespace ostrel {

// One device where the reader stands (object or positional form).
JsonResult<Device> parse_device(JsonReader& reader);

// Whole reply bodies.
JsonResult<Granted> parse_granted(std::string_view body);
JsonResult<Account> parse_account(std::string_view body);
JsonResult<Refusal> parse_refusal(std::string_view body);

}  // namespace ostrel
