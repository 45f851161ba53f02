#include <cstdio>
#include <cstdlib>

#include "main/startup.h"

int main(int argc, char** argv) {
    const int status = ostrel::run_app(argc, argv);
    // Detached threads may still run: end without running static destructors under them.
    std::fflush(nullptr);
    std::_Exit(status);
}
