// The program itself, with the start-up probe: the real window from exec to its first frame.
#include <cstdio>
#include <cstdlib>

#include "first_frame_probe.h"
#include "main/startup.h"

int main(int argc, char** argv) {
    ostrel::bench::install_first_frame_probe();
    const int status = ostrel::run_app(argc, argv);
    std::fflush(nullptr);
    std::_Exit(status);
}
