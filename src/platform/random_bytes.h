#pragma once
// Random bytes from the operating system's generator (getrandom, BCryptGenRandom).

#include <cstdint>
#include <span>

#include "common/result.h"

namespace ostrel {

// Fills the buffer; fails with the system's error text instead of aborting.
Status<> os_random_bytes(std::span<std::uint8_t> out);

}  // namespace ostrel
