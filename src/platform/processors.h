#pragma once
// How many processors this process may run on.

namespace ostrel {

// The processors that the affinity of this process (of the calling thread, on Linux) leaves it,
// at least one: fewer than the machine has under `taskset` or a restricted affinity mask.
unsigned usable_processors();

}  // namespace ostrel
