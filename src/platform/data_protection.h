#pragma once
// Per-user data protection of secrets: only the same user on the same machine can unprotect.
// Windows: the data protection API in the current user's scope. Linux: authenticated
// encryption with a per-user key file (mode 0600) in the configuration folder.

#include <cstdint>
#include <span>
#include <vector>

#include "common/result.h"

namespace ostrel {

Result<std::vector<std::uint8_t>> protect_for_user(std::span<const std::uint8_t> plain);
Result<std::vector<std::uint8_t>> unprotect_for_user(std::span<const std::uint8_t> protected_bytes);

}  // namespace ostrel
