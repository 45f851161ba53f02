#pragma once
// Reader of the session file's text.

#include <string_view>

#include "service/json_reader.h"
#include "service/session.h"

namespace ostrel {

// The whole text of the session file (object or positional form), values as they stand.
JsonResult<Session> parse_session(std::string_view text);

}  // namespace ostrel
