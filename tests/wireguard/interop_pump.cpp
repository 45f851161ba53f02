// Test driver for the interoperability test: carries packets between a Linux TUN device and a
// UDP socket through our engine, with the same three threads and one lock as the embedded tunnel.
//
//   interop_pump TUN-NAME ADDRESS/PREFIX PRIVATE-KEY-HEX PEER-PUBLIC-HEX LISTEN-PORT PEER-IP:PORT
//
// Ends on SIGTERM or SIGINT and prints "tx=N rx=N handshake=yes|no".
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/tun_device.h"
#include "wireguard/engine.h"

namespace {

using ostrel::wg::EngineOutput;
using Kind = EngineOutput::Kind;

// Serves for plain and sealed packets alike. A 1500-byte packet is padded to 1504 and grows by 32
// bytes of header and tag to 1536, which still fits.
constexpr std::size_t BUFFER_SIZE = 1600;

// Expects exactly 64 hex digits, two per key byte. The length is checked first so that the loop
// cannot read past the end of the text.
bool parse_key(const char* text, ostrel::wg::Key& key) {
    if (std::strlen(text) != 64) return false;
    for (std::size_t i = 0; i < key.size(); ++i) {
        unsigned byte = 0;
        if (std::sscanf(text + 2 * i, "%2x", &byte) != 1) return false;
        key[i] = static_cast<std::uint8_t>(byte);
    }
    return true;
}

// Splits at the last colon. inet_pton returns 1 only for a valid address, so 0 and -1 both end up
// as false.
bool parse_endpoint(const std::string& text, sockaddr_in& out) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    out = {};
    out.sin_family = AF_INET;
    out.sin_port = htons(static_cast<std::uint16_t>(std::atoi(text.c_str() + colon + 1)));
    return inet_pton(AF_INET, text.substr(0, colon).c_str(), &out.sin_addr) == 1;
}

// State shared by the three threads. The lock guards the engine; the socket, peer address and TUN
// device are set before the threads start and are not replaced while they run.
struct Shared {
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::unique_ptr<ostrel::wg::Engine> engine;
    std::unique_ptr<ostrel::TunDevice> tun;
    int socket = -1;
    sockaddr_in peer{};

    void send(std::span<const std::uint8_t> datagram) const {
        ::sendto(socket, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&peer), sizeof(peer));
    }
};

void outbound(Shared& s) {
    std::vector<std::uint8_t> packet(BUFFER_SIZE), out(BUFFER_SIZE);
    while (!s.stop) {
        // A wake() during shutdown also ends this wait, and the loop condition then sees the stop
        // flag.
        if (s.tun->wait_readable() != ostrel::TunDevice::Wait::Readable) continue;
        while (!s.stop) {
            const ostrel::PacketIo read = s.tun->read_packet(packet);
            // A dropped packet costs only itself, so reading goes on. Every other result without a
            // packet ends the burst and returns to waiting.
            if (read.kind == ostrel::PacketIo::Kind::Dropped) continue;
            if (read.kind != ostrel::PacketIo::Kind::Packet) break;
            const std::size_t n = read.length;
            // Taken only after the read, so a quiet device does not hold up the other threads.
            // Sending under the same lock keeps datagrams leaving in the order the engine made
            // them.
            std::lock_guard guard(s.lock);
            const EngineOutput o = s.engine->encapsulate(std::span(packet).first(n), out);
            if (o.kind == Kind::WriteToNetwork) s.send(o.data);
        }
    }
}

void inbound(Shared& s) {
    std::vector<std::uint8_t> datagram(BUFFER_SIZE), out(BUFFER_SIZE), drain(BUFFER_SIZE);
    while (!s.stop) {
        const ssize_t n = ::recv(s.socket, datagram.data(), datagram.size(), 0);
        // Covers the receive time-out, which gives the loop a chance to see the stop flag, and
        // empty datagrams, which must not reach the engine because empty input means "drain".
        if (n <= 0) continue;
        std::lock_guard guard(s.lock);
        const EngineOutput o =
            s.engine->decapsulate(std::nullopt, std::span(datagram).first(static_cast<std::size_t>(n)), out);
        if (o.kind == Kind::WriteToNetwork) {
            s.send(o.data);
            // A response to our initiation releases just one queued packet through o. Empty input
            // fetches the others one at a time until there is nothing left to send.
            for (EngineOutput d = s.engine->decapsulate(std::nullopt, {}, drain); d.kind == Kind::WriteToNetwork;
                 d = s.engine->decapsulate(std::nullopt, {}, drain)) {
                s.send(d.data);
            }
        } else if (o.kind == Kind::WriteToTunnelV4 || o.kind == Kind::WriteToTunnelV6) {
            (void)s.tun->write_packet(o.data);
        }
    }
}

void timers(Shared& s) {
    std::vector<std::uint8_t> out(BUFFER_SIZE);
    while (!s.stop) {
        // Sleeps without the lock, and bounds how long this thread takes to notice the stop flag.
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        std::lock_guard guard(s.lock);
        const EngineOutput o = s.engine->update_timers(out);
        if (o.kind == Kind::WriteToNetwork) s.send(o.data);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: %s TUN ADDRESS/PREFIX PRIVATE-HEX PEER-PUBLIC-HEX LISTEN-PORT PEER-IP:PORT\n", argv[0]);
        return 2;
    }
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // the threads inherit the mask; main waits for them

    ostrel::wg::EngineConfig config;
    Shared s;
    const std::string address = argv[2];
    const auto slash = address.find('/');
    if (!parse_key(argv[3], config.static_private) || !parse_key(argv[4], config.peer_public) ||
        slash == std::string::npos || !parse_endpoint(argv[6], s.peer)) {
        std::fprintf(stderr, "unreadable arguments\n");
        return 2;
    }
    ostrel::TunSpec spec;
    spec.name = argv[1];
    spec.ipv4 = ostrel::TunAddress{address.substr(0, slash), static_cast<std::uint8_t>(std::atoi(address.c_str() + slash + 1))};
    auto tun = ostrel::TunDevice::create(spec);
    if (!tun) {
        std::fprintf(stderr, "TUN device: %s\n", tun.error().c_str());
        return 1;
    }
    s.tun = std::move(tun.value());

    s.socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<std::uint16_t>(std::atoi(argv[5])));
    // 250,000 microseconds. Without a receive time-out the inbound thread could block in recv for
    // good and the join at the end would hang.
    timeval tick{0, 250'000};
    if (s.socket < 0 || ::bind(s.socket, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 ||
        ::setsockopt(s.socket, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof(tick)) != 0) {
        std::perror("UDP socket");
        return 1;
    }
    // Must happen before the threads start, as they use the engine without checking the pointer.
    s.engine = ostrel::wg::Engine::create(config);

    std::thread threads[] = {std::thread(outbound, std::ref(s)), std::thread(inbound, std::ref(s)),
                             std::thread(timers, std::ref(s))};
    std::printf("ready\n");
    // When stdout is a pipe it is fully buffered, and a waiting reader would not see the line
    // until exit.
    std::fflush(stdout);
    int received = 0;
    sigwait(&signals, &received);
    // Set before the wake, so that the outbound thread finds it true when its wait returns.
    s.stop = true;
    s.tun->wake();
    for (auto& t : threads) t.join();

    // All threads have been joined, so the engine can be read without the lock.
    const auto stats = s.engine->stats();
    std::printf("tx=%llu rx=%llu handshake=%s\n", static_cast<unsigned long long>(stats.tx_bytes),
                static_cast<unsigned long long>(stats.rx_bytes), stats.since_last_handshake ? "yes" : "no");
    ::close(s.socket);
    return 0;
}
