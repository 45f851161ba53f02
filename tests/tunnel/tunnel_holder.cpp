// Holds an embedded tunnel for the end-to-end tests of what a run leaves behind. It starts the
// way the program does (what an earlier run left in the routing table goes first, the system's
// quit signals are routed to its quit path), then:
//   tunnel_holder clean                                   ends there
//   tunnel_holder KEY RELAY_KEY ENDPOINT ADDRESS...       brings the tunnel up, prints "up", and
//                                                         brings it down when asked to quit
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <string>

#include "platform/quit_signals.h"
#include "tunnel/tunnel.h"

int main(int argc, char** argv) {
    ostrel::remove_leftover_routes();
    if (argc == 2 && std::string(argv[1]) == "clean") return 0;
    if (argc < 5) return 2;
    std::promise<void> quit;
    std::once_flag once;
    if (!ostrel::route_quit_signals([&] { std::call_once(once, [&] { quit.set_value(); }); })) return 3;

    ostrel::TunnelConfig config;
    config.private_key = argv[1];
    config.peer_public_key = argv[2];
    config.endpoint = argv[3];
    config.addresses.assign(argv + 4, argv + argc);
    config.dns = {"10.64.0.1"};
    if (auto up = ostrel::tunnel_up(config); !up) {
        std::printf("failed: %s\n", up.error().c_str());
        return 1;
    }
    std::printf("up\n");
    std::fflush(stdout);
    quit.get_future().wait();
    ostrel::ensure_tunnel_down();
    std::printf("down\n");
    std::fflush(stdout);
    std::_Exit(0);
}
