/*
 * Flushes the reason to stderr before abort, which need not flush streams.
 */
#include "common/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace ostrel {

void fatal_error(const char* reason) {
    std::fprintf(stderr, "fatal error: %s\n", reason);
    std::fflush(stderr);
    std::abort();
}

}  // namespace ostrel
