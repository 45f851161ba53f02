#pragma once
// What `OSTREL_API` may name.

#include <string_view>

#include "common/result.h"

namespace ostrel {

// An https URL, or plain http to a loopback host only ("localhost", 127.0.0.0/8, "[::1]"):
// plain http anywhere else would carry the bearer token in the clear. Fails with the reason.
Status<> check_api_base_url(std::string_view url);

}  // namespace ostrel
