#include "platform/processors.h"

#include <windows.h>

#include <bit>

namespace ostrel {

unsigned usable_processors() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0) return 1;
    // The mask covers this process's processor group, which is where its threads run.
    return static_cast<unsigned>(std::popcount(static_cast<unsigned long long>(process)));
}

}  // namespace ostrel
