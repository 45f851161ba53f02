// Holds an embedded tunnel up for a measurement: brings it up from the arguments, prints "up",
// and brings it down again on SIGTERM or SIGINT. After the five arguments, `--single-io` makes
// the pumps use one socket call per datagram, `--io-batch=N` up to N datagrams a socket call,
// `--no-udp-offload` keeps the socket from the system's UDP offloads (segmented sends, coalesced
// receives), `--no-offload` opens the adapter without its segmentation and checksum offloads, and
// `--workers=N` sets the cipher workers (0: none, each pump does all its work on its own thread).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "tunnel/embedded/embedded.h"
#include "tunnel/tunnel.h"

namespace {

// The pumps' tuning from the options; none when one is not understood.
std::optional<ostrel::PumpTuning> tuning_from(int argc, char** argv) {
    ostrel::PumpTuning tuning = ostrel::default_pump_tuning();
    for (int i = 6; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--single-io") {
            tuning.io_batch = 1;
        } else if (option == "--no-offload") {
            tuning.adapter_offload = false;
        } else if (option.starts_with("--io-batch=") && std::atoi(option.c_str() + 11) >= 1) {
            tuning.io_batch = static_cast<std::size_t>(std::atoi(option.c_str() + 11));
        } else if (option == "--no-udp-offload") {
            tuning.udp_offload = false;
        } else if (option.starts_with("--workers=") && std::atoi(option.c_str() + 10) >= 0) {
            tuning.workers = static_cast<unsigned>(std::atoi(option.c_str() + 10));
        } else {
            return std::nullopt;
        }
    }
    return tuning;
}

}  // namespace

int main(int argc, char** argv) {
    const auto tuning = argc >= 6 ? tuning_from(argc, argv) : std::nullopt;
    if (!tuning) {
        std::cerr << "usage: tunnel_hold PRIVATE_KEY_FILE RELAY_PUBLIC_KEY ENDPOINT ADDRESS DNS [--single-io] "
                     "[--io-batch=N] [--no-udp-offload] [--no-offload] [--workers=N]\n";
        return 2;
    }
    ostrel::embedded_tune_pumps(*tuning);
    std::cerr << "pumps: " << tuning->workers << " cipher workers a direction, " << tuning->io_batch
              << " datagrams a socket call, UDP offloads " << (tuning->udp_offload ? "on" : "off")
              << ", adapter offloads " << (tuning->adapter_offload ? "on" : "off") << "\n";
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
