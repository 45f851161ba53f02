// The program as it ships, plus the test hook that reads the window back (support/window_probe.h).
#include <cstdio>
#include <cstdlib>

#include "main/startup.h"
#include "support/window_probe.h"

int main(int argc, char** argv) {
    ostrel::AppOptions options;
    options.on_window_created = ostrel::install_window_probe;
    const int status = ostrel::run_app(argc, argv, options);
    std::fflush(nullptr);
    std::_Exit(status);
}
