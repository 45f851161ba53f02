// Holds an embedded tunnel up for a measurement: brings it up from the arguments, prints "up",
// and brings it down again on SIGTERM or SIGINT.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "tunnel/tunnel.h"

int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr << "usage: tunnel_hold PRIVATE_KEY_FILE RELAY_PUBLIC_KEY ENDPOINT ADDRESS DNS\n";
        return 2;
    }
    ostrel::TunnelConfig config;
    std::string key;
    std::ifstream(argv[1]) >> key;
    config.private_key = std::move(key);
    config.peer_public_key = argv[2];
    config.endpoint = argv[3];
    config.addresses = {argv[4]};
    config.dns = {argv[5]};

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    // Blocked before any tunnel thread exists, so that only sigwait receives them.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    setenv("OSTREL_TUNNEL", "embedded", 1);
    const auto up = ostrel::tunnel_up(config);
    if (!up) {
        std::cerr << up.error() << "\n";
        return 1;
    }
    std::cout << "up" << std::endl;
    int received = 0;
    sigwait(&signals, &received);
    const auto down = ostrel::tunnel_down();
    if (!down) std::cerr << down.error() << "\n";
    std::_Exit(down ? 0 : 1);
}
