#pragma once
// How a benchmark with a Qt Quick window ends: as the program does, without destroying the
// application or the window. With the CPU renderer's threaded loop, taking a window's scene
// graph down right after the window went can leave Qt 6.4's render thread waiting for good.

#include <cstdio>
#include <cstdlib>

namespace ostrel::bench {

[[noreturn]] inline void end_process(int status) {
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace ostrel::bench
