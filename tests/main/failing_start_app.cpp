// The program with its event loop forced to fail, for the relaunch test. Each start and each
// return is appended to the file named by OSTREL_TEST_RECORD.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "main/startup.h"

namespace {

void record(const std::string& line) {
    if (const char* path = std::getenv("OSTREL_TEST_RECORD")) {
        if (FILE* f = std::fopen(path, "a")) {
            std::fprintf(f, "%s\n", line.c_str());
            std::fclose(f);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string args;
    for (int i = 1; i < argc; ++i) args += std::string(i > 1 ? " " : "") + argv[i];
    const char* renderer = std::getenv("OSTREL_RENDERER");
    record("start args=" + args + " renderer=" + (renderer ? renderer : "<none>"));
    const int status = ostrel::run_app(argc, argv, {.force_event_loop_failure = true, .on_window_created = {}});
    record("exit " + std::to_string(status));
    std::fflush(nullptr);
    std::_Exit(status);
}
