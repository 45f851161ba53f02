// End to end: the embedded tunnel from a client network namespace, through a router namespace,
// to a wireguard-go relay in a third namespace. The test process moves itself into a fresh
// namespace first and never touches the root namespace.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/ethtool.h>
#include <linux/if_packet.h>
#include <linux/sockios.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <netinet/ip.h>
#include <netinet/ip6.h>
#include <netinet/udp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/process_runner.h"
#include "tunnel/numbered_stream.h"
#include "tunnel/tunnel.h"

// Builds a client, router and relay network once for the suite, drives tunnel_up, tunnel_status,
// tunnel_stats and tunnel_down against it, and reads the effect from outside: interfaces, route
// tables, packets on c0, numbered datagrams and TCP bytes. Set-up steps go through must(), whose
// setup_failed flag feeds ready_, and SetUp() skips or fails each test on that state. The tests
// share the network, the relay process and the environment variables, so a test that changes a
// route puts it back, and each one checks expect_nothing_left(). Signals and kills are tried on a
// Holder child, which inherits the namespace and PROGRAMDATA, so the test can see its adapter,
// routes and record.
extern char** environ;

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Args = std::vector<std::string>;

const std::string RELAY_IP = "10.99.2.2";
const std::string ROUTER_CLIENT_SIDE = "10.99.1.1";
const std::string CLIENT_TUNNEL_IP = "10.64.1.2";
// Held by the relay's WireGuard interface, so a ping to it is answered only after passing through
// the tunnel. config() repeats this address and TUNNEL_DNS6 as literals.
const std::string TUNNEL_DNS = "10.64.0.1";
const std::string CLIENT_TUNNEL_IP6 = "fc00:bbbb:bbbb:bb01::2";
const std::string TUNNEL_DNS6 = "fda8:75e8:355::1";
// The uplink is dual-stack; these lie beyond the router, outside the tunnel.
const std::string RELAY_IP6 = "fd99:2::2";
const std::string ROUTER_CLIENT_SIDE6 = "fd99:1::1";
// The router's own address on the far side of the uplink (r1). The router answers a ping to it by
// itself, so the control pings need neither the relay nor the tunnel.
const std::string OUTSIDE_IP = "10.99.2.1";
const std::string OUTSIDE_IP6 = "fd99:2::1";

// The link text names the namespace by type and inode, so equal text means the same namespace. An
// unreadable link gives an empty string instead of an exception.
std::string inode_of(const char* path) {
    std::error_code ec;
    return fs::read_symlink(path, ec).string();
}

// A program that could not be run at all becomes an output without an exit status, with the
// runner's message in err, so callers handle one shape for both kinds of failure.
CommandOutput run(const std::string& program, const Args& args) {
    auto ran = run_command(program, args);
    if (!ran) return CommandOutput{std::nullopt, "", ran.error()};
    return *ran;
}

// Runs a set-up step; a failure is reported and remembered.
bool setup_failed = false;
// The failure is non-fatal: the caller goes on with its next step, and build_topology() reads
// setup_failed once at its end. The flag is not reset, and the message holds the whole command
// line with what the command wrote to its error output.
void must(const std::string& program, const Args& args) {
    const auto ran = run(program, args);
    if (ran.succeeded()) return;
    std::string line = program;
    for (const auto& a : args) line += " " + a;
    ADD_FAILURE() << line << ": " << ran.err;
    setup_failed = true;
}

std::string client_routes() { return run("ip", {"-4", "route", "show"}).out; }

std::string client_routes6() { return run("ip", {"-6", "route", "show"}).out; }

bool adapter_exists() { return ::if_nametoindex("ostrel") != 0; }

// Watches the packets this namespace sends on its uplink and keeps every IP packet to an address
// beyond the link that is not the tunnel's own UDP to the relay: what would leave in the clear.
class UplinkWatch {
public:
    // Binds a packet socket to the uplink and starts the reader only once that worked. The thread
    // starts in the constructor body, when the members declared after reader_, such as mutex_ and
    // leaks_, are already built. A caller has to check ok() first, since a watch that did not
    // start would report no leaks.
    UplinkWatch(const std::string& uplink, std::vector<std::string> relay_endpoints)
        : relays_(std::move(relay_endpoints)) {
        // SOCK_DGRAM strips the link header, so each buffer begins at the IP header that
        // describe() parses. ETH_P_ALL is needed because a packet socket bound to a single
        // protocol is not shown outgoing packets.
        fd_ = ::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_ALL));
        sockaddr_ll where{};
        where.sll_family = AF_PACKET;
        where.sll_protocol = htons(ETH_P_ALL);
        where.sll_ifindex = static_cast<int>(::if_nametoindex(uplink.c_str()));
        ok_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&where), sizeof(where)) == 0;
        if (ok_) reader_ = std::thread([this] { read(); });
    }
    // The order matters: the flag ends the loop, the join waits for it, and only then is the
    // descriptor closed, so the reader does not poll a closed or reused number. The wait is about
    // one poll timeout, 50 ms, at most.
    ~UplinkWatch() {
        done_ = true;
        if (reader_.joinable()) reader_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return ok_; }
    // Returns a copy taken under the lock, because the reader may still be appending. Packets sent
    // just before the call may not have been read yet, so the tests sleep 100 ms first.
    std::vector<std::string> leaks() {
        std::lock_guard lock(mutex_);
        return leaks_;
    }

private:
    void read() {
        std::uint8_t packet[2048];
        while (!done_) {
            pollfd p{fd_, POLLIN, 0};
            // A timeout or an interrupted poll goes back to the loop condition, which is how done_
            // is noticed on a quiet link.
            if (::poll(&p, 1, 50) <= 0) continue;
            sockaddr_ll from{};
            socklen_t length = sizeof(from);
            const ssize_t n = ::recvfrom(fd_, packet, sizeof(packet), 0, reinterpret_cast<sockaddr*>(&from), &length);
            // The socket also receives what arrives on the uplink, such as ping replies. Only
            // packets this side sent can be leaks.
            if (n <= 0 || from.sll_pkttype != PACKET_OUTGOING) continue;
            if (auto leak = describe(packet, static_cast<std::size_t>(n), ntohs(from.sll_protocol))) {
                std::lock_guard lock(mutex_);
                leaks_.push_back(*leak);
            }
        }
    }

    std::optional<std::string> describe(const std::uint8_t* p, std::size_t n, unsigned protocol) const {
        char text[INET6_ADDRSTRLEN] = {};
        unsigned next = 0;
        const std::uint8_t* payload = nullptr;
        if (protocol == ETH_P_IP && n >= sizeof(iphdr)) {
            // Copied out because the byte buffer has no alignment guarantee for the header struct.
            // The same holds for the IPv6 and UDP headers below.
            iphdr ip;
            std::memcpy(&ip, p, sizeof(ip));
            const std::uint32_t dst = ntohl(ip.daddr);
            if ((dst >> 28) == 0xE || dst == 0xFFFFFFFF) return std::nullopt;  // multicast, broadcast
            ::inet_ntop(AF_INET, &ip.daddr, text, sizeof(text));
            next = ip.protocol;
            // ihl counts 4-byte words, so a plain header is 5 * 4 = 20 bytes and the packet needs
            // 28 to hold a UDP header as well. A shorter one leaves payload null and is then
            // reported by its protocol number, not dropped.
            payload = n >= ip.ihl * 4u + sizeof(udphdr) ? p + ip.ihl * 4u : nullptr;
        } else if (protocol == ETH_P_IPV6 && n >= sizeof(ip6_hdr)) {
            ip6_hdr ip;
            std::memcpy(&ip, p, sizeof(ip));
            const std::uint8_t* dst = ip.ip6_dst.s6_addr;
            // Skips multicast ff00::/8 and link-local fe80::/10, which neighbour discovery uses.
            // The mask keeps the top two bits of the second byte, so fe80 through febf match: 0xBF
            // & 0xC0 is 0x80.
            if (dst[0] == 0xFF || (dst[0] == 0xFE && (dst[1] & 0xC0) == 0x80)) return std::nullopt;
            ::inet_ntop(AF_INET6, &ip.ip6_dst, text, sizeof(text));
            // Only the first next-header value is looked at. A packet that starts with an
            // extension header is therefore reported under that header's number, even if UDP
            // follows.
            next = ip.ip6_nxt;
            payload = n >= sizeof(ip6_hdr) + sizeof(udphdr) ? p + sizeof(ip6_hdr) : nullptr;
        } else {
            return std::nullopt;  // ARP and the like
        }
        std::string where(text);
        if (where.starts_with("10.99.1.") || where.starts_with("fd99:1::")) return std::nullopt;  // the link itself
        if (next == IPPROTO_UDP && payload != nullptr) {
            udphdr udp;
            std::memcpy(&udp, payload, sizeof(udp));
            // Compared as text, so an entry in relays_ has to be spelled as inet_ntop prints it:
            // compressed, lower case and without brackets, as in "fd99:2::2 udp 51820".
            const std::string endpoint = where + " udp " + std::to_string(ntohs(udp.dest));
            for (const auto& relay : relays_) {
                if (endpoint == relay) return std::nullopt;
            }
            return endpoint;
        }
        return where + " protocol " + std::to_string(next);
    }

    std::vector<std::string> relays_;
    int fd_ = -1;
    bool ok_ = false;
    std::atomic<bool> done_{false};
    std::thread reader_;
    std::mutex mutex_;
    std::vector<std::string> leaks_;
};

// The network is static and built once per suite, while SetUp() and TearDown() run around each
// test. A route or adapter that one test leaves is therefore seen by the next.
class EmbeddedTunnelE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps namespaces, directory and interface apart between parallel runs.
        // The interface name has to stay within 15 characters: "oswg" and a seven-digit id make
        // 11.
        const std::string suffix = std::to_string(::getpid());
        router_ = "ostrel-e2e-router-" + suffix;
        relay_ = "ostrel-e2e-relay-" + suffix;
        relay_if_ = "oswg" + suffix;
        // Taken from the temporary directory before TMPDIR is pointed at it. It holds the keys,
        // the trace and the record of added routes, and goes away in TearDownTestSuite().
        work_ = fs::temp_directory_path() / ("ostrel-e2e-" + suffix);
        fs::create_directories(work_);
        ::setenv("TMPDIR", work_.c_str(), 1);
        ::setenv("OSTREL_TUNNEL", "embedded", 1);
        ::setenv("OSTREL_TUNNEL_TRACE", "", 1);
        ::setenv("PROGRAMDATA", work_.c_str(), 1);

        // Our own namespace for the client side, made before any thread exists so that every
        // thread and child shares it.
        if (::unshare(CLONE_NEWNET) != 0) {
            skip_ = "cannot make a network namespace (needs root)";
            return;
        }
        // A second guard before any link or route is touched: the process must not share the
        // namespace of process 1. If neither link can be read, both sides are empty and equal, and
        // the suite is skipped too.
        if (inode_of("/proc/self/ns/net") == inode_of("/proc/1/ns/net")) {
            skip_ = "still in the root network namespace";
            return;
        }
        build_topology();
    }

    static void build_topology() {
        // Set to true only on the last line, so each early return below leaves it false and
        // SetUp() fails the tests instead of running them on half a network.
        ready_ = false;
        must("ip", {"link", "set", "lo", "up"});
        must("ip", {"netns", "add", router_});
        must("ip", {"netns", "add", relay_});
        // Puts "netns exec" and the name in front, so {"ip", "link", ...} runs as "ip netns exec
        // <router> ip link ...". The program to run inside has to be the first argument, as the
        // sysctl calls show.
        const auto in_router = [](Args a) {
            a.insert(a.begin(), {"netns", "exec", router_});
            must("ip", a);
        };
        const auto in_relay = [](Args a) {
            a.insert(a.begin(), {"netns", "exec", relay_});
            must("ip", a);
        };
        // The peer is created directly in the router's namespace, so c0 is the only end of the
        // pair on the client's side. An address and the up state have to come before the default
        // route, because the kernel refuses a gateway it cannot reach through an active link.
        must("ip", {"link", "add", "c0", "type", "veth", "peer", "name", "r0", "netns", router_});
        must("ip", {"addr", "add", "10.99.1.2/24", "dev", "c0"});
        must("ip", {"link", "set", "c0", "up"});
        must("ip", {"route", "add", "default", "via", ROUTER_CLIENT_SIDE});
        // nodad skips duplicate address detection. Without it the address stays tentative for a
        // while, and the first IPv6 packets could fail for that reason alone.
        must("ip", {"-6", "addr", "add", "fd99:1::2/64", "dev", "c0", "nodad"});
        must("ip", {"-6", "route", "add", "default", "via", ROUTER_CLIENT_SIDE6});
        in_router({"ip", "link", "add", "r1", "type", "veth", "peer", "name", "y0", "netns", relay_});
        in_router({"ip", "addr", "add", "10.99.1.1/24", "dev", "r0"});
        in_router({"ip", "addr", "add", "10.99.2.1/24", "dev", "r1"});
        in_router({"ip", "link", "set", "r0", "up"});
        in_router({"ip", "link", "set", "r1", "up"});
        in_router({"ip", "-6", "addr", "add", ROUTER_CLIENT_SIDE6 + "/64", "dev", "r0", "nodad"});
        in_router({"ip", "-6", "addr", "add", OUTSIDE_IP6 + "/64", "dev", "r1", "nodad"});
        // The client and the relay sit on different networks, so without forwarding in both
        // families the router would drop the tunnel's datagrams.
        in_router({"sysctl", "-q", "-w", "net.ipv4.ip_forward=1"});
        in_router({"sysctl", "-q", "-w", "net.ipv6.conf.all.forwarding=1"});
        in_relay({"ip", "link", "set", "lo", "up"});
        in_relay({"ip", "addr", "add", RELAY_IP + "/24", "dev", "y0"});
        in_relay({"ip", "link", "set", "y0", "up"});
        in_relay({"ip", "route", "add", "default", "via", "10.99.2.1"});
        in_relay({"ip", "-6", "addr", "add", RELAY_IP6 + "/64", "dev", "y0", "nodad"});
        in_relay({"ip", "-6", "route", "add", "default", "via", OUTSIDE_IP6});

        client_private_ = wg_genkey();
        relay_private_ = wg_genkey();
        relay_public_ = wg_pubkey(relay_private_);
        const fs::path relay_key = work_ / "relay.key";
        // The temporary stream is closed at the end of this statement, so the key is on disk
        // before wg reads the file further down. wg set takes a path for the private key, not the
        // key itself.
        std::ofstream(relay_key) << relay_private_ << "\n";

        // wireguard-go in the foreground, so that the test can end it by its id.
        const std::vector<std::string> argv{"ip", "netns", "exec", relay_, "wireguard-go", "-f", relay_if_};
        std::vector<char*> cargv;
        // posix_spawnp wants pointers to non-const characters but does not write through them.
        // They point into argv, which has to live until the call returns.
        for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
        cargv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // ip netns exec replaces itself with the command, so relay_pid_ is the id of wireguard-go,
        // and TearDownTestSuite() can signal it and wait for it.
        const int rc = ::posix_spawnp(&relay_pid_, "ip", &actions, nullptr, cargv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            ADD_FAILURE() << "wireguard-go: " << rc;
            return;
        }
        bool up = false;
        // The spawn returns before the interface exists, and wg set would fail on a missing one.
        // The loop polls up to 100 times with 50 ms between, about 5 s, before it gives up.
        for (int i = 0; i < 100 && !up; ++i) {
            std::this_thread::sleep_for(50ms);
            up = run("ip", {"netns", "exec", relay_, "ip", "link", "show", relay_if_}).succeeded();
        }
        if (!up) {
            ADD_FAILURE() << "wireguard-go did not make its interface";
            return;
        }
        // The peer gets no endpoint: the relay learns the client's address from its first
        // handshake, so traffic has to start on the client's side. allowed-ips also limits the
        // inner source addresses the relay accepts to the two tunnel addresses.
        in_relay({"wg", "set", relay_if_, "private-key", relay_key.string(), "listen-port", "51820", "peer",
                  wg_pubkey(client_private_), "allowed-ips", CLIENT_TUNNEL_IP + "/32," + CLIENT_TUNNEL_IP6 + "/128"});
        in_relay({"ip", "addr", "add", TUNNEL_DNS + "/32", "dev", relay_if_});
        in_relay({"ip", "-6", "addr", "add", TUNNEL_DNS6 + "/128", "dev", relay_if_, "nodad"});
        in_relay({"ip", "link", "set", relay_if_, "up"});
        // Sends replies for the client's tunnel address back into the WireGuard interface. Without
        // these host routes they would follow the default route to the router, outside the tunnel.
        // The interface has to be up before routes can use it.
        in_relay({"ip", "route", "add", CLIENT_TUNNEL_IP + "/32", "dev", relay_if_});
        in_relay({"ip", "-6", "route", "add", CLIENT_TUNNEL_IP6 + "/128", "dev", relay_if_});
        ready_ = !setup_failed;
    }

    // Runs after a skip or a failed set-up too, so each step allows for things that were not made.
    // The results of the namespace removals are ignored for that reason.
    static void TearDownTestSuite() {
        ensure_tunnel_down();
        // An id of 0 means no relay was started, and kill() with 0 would signal this whole process
        // group. The wait below collects the child before its namespace is removed.
        if (relay_pid_ > 0) {
            ::kill(relay_pid_, SIGTERM);
            int status = 0;
            ::waitpid(relay_pid_, &status, 0);
        }
        // The client namespace goes with this process; the named ones are removed here.
        if (!router_.empty()) (void)run("ip", {"netns", "del", router_});
        if (!relay_.empty()) (void)run("ip", {"netns", "del", relay_});
        std::error_code ec;
        fs::remove_all(work_, ec);
    }

    // A skip reason means the environment cannot run these tests; ready_ being false without one
    // means a set-up step failed, which counts as a failure.
    void SetUp() override {
        if (!skip_.empty()) GTEST_SKIP() << skip_;
        ASSERT_TRUE(ready_) << "the namespaces could not be set up";
    }

    // A test that stopped half-way leaves no tunnel to the next one.
    void TearDown() override { ensure_tunnel_down(); }

    static std::string wg_genkey() { return trimmed(run("wg", {"genkey"}).out); }
    // Each call overwrites pub.in, so one file serves for both keys. The path reaches the shell as
    // $0, which spares the script from quoting it.
    static std::string wg_pubkey(const std::string& key) {
        const fs::path file = work_ / "pub.in";
        std::ofstream(file) << key << "\n";
        // wg pubkey reads standard input, which the runner closes: go through a file.
        return trimmed(run("sh", {"-c", "wg pubkey < \"$0\"", file.string()}).out);
    }
    // wg ends its output with a newline, which would otherwise become part of the key in config()
    // and in the wg arguments.
    static std::string trimmed(std::string s) {
        while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
        return s;
    }

    static TunnelConfig config(const std::string& endpoint = RELAY_IP + ":51820") {
        // As the worker builds it from the session and the entry relay.
        return TunnelConfig{client_private_,
                            {CLIENT_TUNNEL_IP + "/32", CLIENT_TUNNEL_IP6 + "/128"},
                            {"10.64.0.1", "fda8:75e8:355::1"},
                            relay_public_,
                            endpoint};
    }

    static bool ping_dns() { return ping(TUNNEL_DNS); }
    // ping exits with 0 when at least one reply came, so losing one or two of the three requests,
    // for example during the handshake, does not fail the test.
    static bool ping(const std::string& address) {
        return run("ping", {"-c", "3", "-i", "0.2", "-W", "2", address}).succeeded();
    }

    // Checks adapter, routes of both families, status and counters with EXPECT, so one leftover
    // does not hide the others. It cannot tell who added a route: a test that put in its own relay
    // or half-default route has to remove it before calling this.
    static void expect_nothing_left() {
        EXPECT_FALSE(adapter_exists());
        const std::string routes = client_routes();
        EXPECT_EQ(routes.find("0.0.0.0/1"), std::string::npos) << routes;
        EXPECT_EQ(routes.find("128.0.0.0/1"), std::string::npos) << routes;
        EXPECT_EQ(routes.find(RELAY_IP + " via"), std::string::npos) << routes;
        const std::string routes6 = client_routes6();
        EXPECT_EQ(routes6.find("dev ostrel"), std::string::npos) << routes6;
        EXPECT_EQ(routes6.find(RELAY_IP6 + " via"), std::string::npos) << routes6;
        EXPECT_EQ(tunnel_status(), TunnelStatus::Down);
        EXPECT_EQ(tunnel_stats(), TunnelStats{});
    }

    static inline std::string skip_, router_, relay_, relay_if_, client_private_, relay_private_, relay_public_;
    static inline fs::path work_;
    static inline pid_t relay_pid_ = 0;
    static inline bool ready_ = false;
};

TEST_F(EmbeddedTunnelE2E, TunnelCarriesTrafficAndIsUndoneByDown) {
    const auto up = tunnel_up(config());
    ASSERT_TRUE(up.ok()) << up.error();
    EXPECT_EQ(tunnel_status(), TunnelStatus::EmbeddedUp);
    EXPECT_TRUE(adapter_exists());
    const std::string routes = client_routes();
    // The two halves cover all of IPv4 and win over the default route by their longer prefix, so
    // the original default can stay in the table untouched.
    EXPECT_NE(routes.find("0.0.0.0/1 dev ostrel"), std::string::npos) << routes;
    EXPECT_NE(routes.find("128.0.0.0/1 dev ostrel"), std::string::npos) << routes;
    // The /32 to the relay is longer than either half, so the tunnel's own datagrams keep using
    // the uplink and do not enter the tunnel again.
    EXPECT_NE(routes.find(RELAY_IP + " via " + ROUTER_CLIENT_SIDE), std::string::npos) << routes;

    EXPECT_TRUE(ping_dns());
    const TunnelStats first = tunnel_stats();
    ASSERT_TRUE(first.handshake_age.has_value());
    // The pings just now forced the handshake, so its age is a few seconds at most. Without
    // traffic there would be no value to compare.
    EXPECT_LE(*first.handshake_age, 5u);
    EXPECT_GT(first.rx_bytes, 0u);
    EXPECT_GT(first.tx_bytes, 0u);
    EXPECT_TRUE(ping_dns());
    const TunnelStats second = tunnel_stats();
    // Both counters have to grow with the second round of pings, which shows that they run on from
    // the first reading.
    EXPECT_GT(second.rx_bytes, first.rx_bytes);
    EXPECT_GT(second.tx_bytes, first.tx_bytes);

    // The writer adds a row every 2 s and one more after the stop, so every packet is counted.
    const auto down = tunnel_down();
    ASSERT_TRUE(down.ok()) << down.error();
    expect_nothing_left();

    std::ifstream trace(work_ / "ostrel-tunnel-trace.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(trace, line);) lines.push_back(line);
    // Two heading lines and at least one row. The file is read only after tunnel_down(), so the
    // last row is in it.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "temps  | sortants        | entrants        | aller-retour vu par la pompe");
    EXPECT_EQ(lines[1], "       | nb   moy   pire | nb   moy   pire | nb   moy      pire     sans reponse");
    // "    2s |    9 0.012 0.050 |   10 0.010 0.040 |   6      0.4      0.6      0": the pump
    // columns count for the process, the round trips for their row only.
    const auto numbers = [](const std::string& group) {
        std::istringstream in(group);
        std::vector<double> v;
        for (double x; in >> x;) v.push_back(x);
        return v;
    };
    double outbound = 0, inbound = 0, round_trips = 0;
    for (std::size_t i = 2; i < lines.size(); ++i) {
        std::vector<std::string> groups;
        // Splits at " | " and steps over its three characters. A row with three separators gives
        // four groups; the last one has no separator after it and ends the loop.
        for (std::size_t at = 0; at <= lines[i].size();) {
            const auto bar = lines[i].find(" | ", at);
            groups.push_back(lines[i].substr(at, bar == std::string::npos ? std::string::npos : bar - at));
            if (bar == std::string::npos) break;
            at = bar + 3;
        }
        ASSERT_EQ(groups.size(), 4u) << lines[i];
        EXPECT_TRUE(groups[0].ends_with("s")) << lines[i];
        const auto out = numbers(groups[1]);
        const auto in = numbers(groups[2]);
        const auto echoes = numbers(groups[3]);
        ASSERT_EQ(out.size(), 3u) << lines[i];
        ASSERT_EQ(in.size(), 3u) << lines[i];
        ASSERT_EQ(echoes.size(), 4u) << lines[i];
        // The pump counts run on from row to row, so the last row wins, while round trips are
        // added up. Rows with 3 and then 6 packets out and 3 round trips each give 6 and 6.
        outbound = out[0];
        inbound = in[0];
        round_trips += echoes[0];
    }
    // Two calls of ping_dns() with three requests each make the six.
    EXPECT_GE(outbound, 6);  // six echo requests at least went out
    EXPECT_GE(inbound, 6);
    EXPECT_GE(round_trips, 6);  // and their replies were matched
}

// The first half is a control: it shows that the watch reports plain pings in both families, so
// that an empty list in the second half means something.
TEST_F(EmbeddedTunnelE2E, NoPacketOfEitherFamilyGoesAroundTheTunnel) {
    {
        // The watch sees what leaves without a tunnel.
        UplinkWatch watch("c0", {RELAY_IP + " udp 51820"});
        ASSERT_TRUE(watch.ok());
        EXPECT_TRUE(ping(OUTSIDE_IP));
        EXPECT_TRUE(ping(OUTSIDE_IP6));
        std::this_thread::sleep_for(100ms);
        const auto seen = watch.leaks();
        EXPECT_NE(std::find(seen.begin(), seen.end(), OUTSIDE_IP + " protocol 1"), seen.end());
        EXPECT_NE(std::find(seen.begin(), seen.end(), OUTSIDE_IP6 + " protocol 58"), seen.end());
    }
    const auto up = tunnel_up(config());
    ASSERT_TRUE(up.ok()) << up.error();
    // ::/1 and 8000::/1 split the IPv6 space as the two IPv4 halves do, and win over the IPv6
    // default route through the router.
    const std::string routes6 = client_routes6();
    EXPECT_NE(routes6.find("::/1 dev ostrel"), std::string::npos) << routes6;
    EXPECT_NE(routes6.find("8000::/1 dev ostrel"), std::string::npos) << routes6;
    {
        // A new watch, so the control pings are not in its list. It listens on c0 and not on the
        // adapter: packets inside the tunnel go unseen, and only what really leaves on the uplink
        // counts.
        UplinkWatch watch("c0", {RELAY_IP + " udp 51820"});
        ASSERT_TRUE(watch.ok());
        EXPECT_TRUE(ping(TUNNEL_DNS));
        EXPECT_TRUE(ping(TUNNEL_DNS6));
        // The relay does not forward these: they end in the tunnel, not on the uplink.
        (void)run("ping", {"-c", "2", "-i", "0.2", "-W", "1", OUTSIDE_IP});
        (void)run("ping", {"-c", "2", "-i", "0.2", "-W", "1", OUTSIDE_IP6});
        (void)run("ping", {"-c", "2", "-i", "0.2", "-W", "1", "2001:db8::1"});
        std::this_thread::sleep_for(100ms);
        const auto leaks = watch.leaks();
        // The message is evaluated only when the expectation fails, so front() is not reached on
        // an empty list. The copy taken above keeps the size and the first entry consistent.
        EXPECT_TRUE(leaks.empty()) << leaks.size() << " packets in the clear, the first to " << leaks.front();
    }
    ASSERT_TRUE(tunnel_down().ok());
    expect_nothing_left();
}

TEST_F(EmbeddedTunnelE2E, IpV6RelayIsPinnedThroughTheIpV6Gateway) {
    // The brackets separate the IPv6 address from the port. The watch below names the same relay
    // without them, in the form describe() produces.
    const auto up = tunnel_up(config("[" + RELAY_IP6 + "]:51820"));
    ASSERT_TRUE(up.ok()) << up.error();
    const std::string routes6 = client_routes6();
    EXPECT_NE(routes6.find(RELAY_IP6 + " via " + ROUTER_CLIENT_SIDE6 + " dev c0"), std::string::npos) << routes6;
    UplinkWatch watch("c0", {RELAY_IP6 + " udp 51820"});
    ASSERT_TRUE(watch.ok());
    // Both inner families are tried over the one IPv6 outer path.
    EXPECT_TRUE(ping(TUNNEL_DNS6));
    EXPECT_TRUE(ping(TUNNEL_DNS));
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(watch.leaks().empty()) << watch.leaks().front();
    ASSERT_TRUE(tunnel_down().ok());
    expect_nothing_left();
}

TEST_F(EmbeddedTunnelE2E, RelayRouteThatWasThereBeforeStays) {
    // An administrator's own host route to the relay.
    must("ip", {"route", "add", RELAY_IP + "/32", "via", ROUTER_CLIENT_SIDE, "metric", "1"});
    // The host route to the relay already exists here, so the tunnel has to work with it and
    // tunnel_down() has to leave it alone.
    const auto up = tunnel_up(config());
    ASSERT_TRUE(up.ok()) << up.error();
    EXPECT_TRUE(ping_dns());
    ASSERT_TRUE(tunnel_down().ok());
    const std::string routes = client_routes();
    EXPECT_NE(routes.find(RELAY_IP + " via " + ROUTER_CLIENT_SIDE), std::string::npos) << routes;
    // Removed with the same metric it was added with, and before expect_nothing_left(), which
    // would take it for the tunnel's leftover.
    must("ip", {"route", "del", RELAY_IP + "/32", "via", ROUTER_CLIENT_SIDE, "metric", "1"});
    expect_nothing_left();
}

sockaddr_in ipv4_endpoint(const std::string& address, std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    return a;
}

// Both directions at once, tens of thousands of datagrams of varied sizes each way, sent in bursts
// as fast as a window of them in flight allows: every one arrives, whole, once and in order. The
// window keeps each socket on the way within its default receive buffer, so a loss is a fault.
TEST_F(EmbeddedTunnelE2E, NumberedStreamsArriveWholeAndInOrderBothWays) {
    const auto up = tunnel_up(config());
    ASSERT_TRUE(up.ok()) << up.error();
    ASSERT_TRUE(ping_dns());  // the handshake is done before the first datagram
    // Both ends use the same port; they do not clash because the sockets are bound in different
    // namespaces to different addresses.
    constexpr std::uint16_t PORT = 40404;
    std::string error;
    const int client = test::bound_udp_socket("", CLIENT_TUNNEL_IP, PORT, error);
    const int relay = test::bound_udp_socket(relay_, TUNNEL_DNS, PORT, error);
    ASSERT_TRUE(client >= 0 && relay >= 0) << error;

    const test::StreamPacing pacing{40000, 64};
    // Each socket sends one stream and receives the other, so both directions load the tunnel at
    // the same time. The reports are read by the same index as this list.
    const std::vector<test::NumberedStream> streams{
        {"client to relay", client, ipv4_endpoint(TUNNEL_DNS, PORT), relay},
        {"relay to client", relay, ipv4_endpoint(CLIENT_TUNNEL_IP, PORT), client}};
    const auto reports = test::run_numbered_streams(streams, pacing);
    ::close(client);
    ::close(relay);
    for (std::size_t i = 0; i < streams.size(); ++i) {
        EXPECT_TRUE(reports[i].perfect(pacing.count)) << streams[i].name << ": " << reports[i].describe();
        std::cout << streams[i].name << ": " << reports[i].describe() << "\n";
    }
    ASSERT_TRUE(tunnel_down().ok());
    expect_nothing_left();
}

// A byte stream in which every 4-byte word says where it lies, so that a lost, repeated or
// misplaced piece shows.
std::uint8_t stream_byte(std::size_t at) {
    const std::uint32_t word = static_cast<std::uint32_t>(at / 4) * 2654435761u;
    return static_cast<std::uint8_t>(word >> (8 * (at % 4)));
}

// The three fields have to be checked together: a stream cut short can have no wrong byte, and
// received goes on counting after the first wrong one.
struct TcpTransfer {
    std::size_t received = 0;
    std::optional<std::size_t> first_wrong;  // where the first byte that differs lies
    std::string error;
};

// Sends `total` bytes of the stream on `from`, then ends it, and reads on `to` until its end.
TcpTransfer transfer(int from, int to, std::size_t total) {
    // The limit holds for each single send or recv call, not for the whole transfer. It turns a
    // stalled tunnel into an error instead of a hanging test.
    const timeval patience{30, 0};
    ::setsockopt(from, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof(patience));
    ::setsockopt(to, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof(patience));
    std::thread sender([from, total] {
        std::vector<std::uint8_t> chunk(256 * 1024);
        for (std::size_t sent = 0; sent < total;) {
            const std::size_t n = std::min(chunk.size(), total - sent);
            for (std::size_t i = 0; i < n; ++i) chunk[i] = stream_byte(sent + i);
            for (std::size_t done = 0; done < n;) {
                // send may take only part of the chunk, so the loop goes on from done.
                // MSG_NOSIGNAL makes a closed connection an error return instead of a SIGPIPE that
                // would end the test process.
                const ssize_t w = ::send(from, chunk.data() + done, n - done, MSG_NOSIGNAL);
                if (w <= 0) return;  // the receiver reports what is missing
                done += static_cast<std::size_t>(w);
            }
            sent += n;
        }
        ::shutdown(from, SHUT_WR);
    });
    TcpTransfer result;
    std::vector<std::uint8_t> buffer(256 * 1024);
    for (;;) {
        const ssize_t n = ::recv(to, buffer.data(), buffer.size(), 0);
        // Zero is the orderly end that follows the sender's SHUT_WR. A sender that gave up early
        // does not get that far, so this side then meets a connection error or its own 30 s limit.
        if (n == 0) break;
        if (n < 0) {
            result.error = std::strerror(errno);
            break;
        }
        for (std::size_t i = 0; i < static_cast<std::size_t>(n) && !result.first_wrong; ++i) {
            // The offset counts from the start of the stream, not of the buffer: with 262144 bytes
            // received before, index 5 is byte 262149. Comparing stops at the first difference,
            // since a lost piece would make most later bytes differ as well.
            if (buffer[i] != stream_byte(result.received + i)) result.first_wrong = result.received + i;
        }
        result.received += static_cast<std::size_t>(n);
    }
    ::shutdown(from, SHUT_RDWR);  // a sender still waiting gives up
    sender.join();
    return result;
}

// A connected pair: the client end in this namespace, the other accepted in the relay's, on the
// relay's tunnel address.
struct TcpPair {
    int client = -1, relay = -1;
    ~TcpPair() {
        if (client >= 0) ::close(client);
        if (relay >= 0) ::close(relay);
    }
};

// Opens the listener in the relay's namespace, connects from the client's, then accepts. A socket
// stays in the namespace it was created in, so one thread can use both ends. On failure it returns
// false with the reason in error.
bool tcp_pair(const std::string& relay_netns, int family, const std::string& address, TcpPair& pair, std::string& error) {
    sockaddr_storage where{};
    socklen_t length = 0;
    if (family == AF_INET) {
        auto* a = reinterpret_cast<sockaddr_in*>(&where);
        a->sin_family = AF_INET;
        a->sin_port = htons(40405);
        ::inet_pton(AF_INET, address.c_str(), &a->sin_addr);
        length = sizeof(sockaddr_in);
    } else {
        auto* a = reinterpret_cast<sockaddr_in6*>(&where);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(40405);
        ::inet_pton(AF_INET6, address.c_str(), &a->sin6_addr);
        length = sizeof(sockaddr_in6);
    }
    const int listener = test::socket_in_namespace(relay_netns, family, SOCK_STREAM, error);
    if (listener < 0) return false;
    // The four cases listen on the same port one after the other, and a finished connection may
    // still linger there. Without this option the next bind could be refused.
    const int on = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    bool ok = ::bind(listener, reinterpret_cast<sockaddr*>(&where), length) == 0 && ::listen(listener, 1) == 0;
    if (ok) {
        pair.client = test::socket_in_namespace("", family, SOCK_STREAM, error);
        // connect can come before accept in the same thread because the kernel completes the
        // handshake for a listening socket and queues the connection.
        ok = pair.client >= 0 && ::connect(pair.client, reinterpret_cast<sockaddr*>(&where), length) == 0;
    }
    if (ok) {
        pair.relay = ::accept(listener, nullptr, nullptr);
        ok = pair.relay >= 0;
    }
    // Read before the listener is closed, since close may change errno. A message already set by
    // the socket helper is kept.
    if (!ok && error.empty()) error = std::strerror(errno);
    ::close(listener);
    return ok;
}

// Whether the interface takes TCP segmentation offload: its sender then hands it large packets.
bool segmentation_offloaded(const char* interface) {
    const int sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ethtool_value value{};
    value.cmd = ETHTOOL_GTSO;
    ifreq request{};
    // request is zeroed and at most 15 of its 16 name bytes are copied, so the name stays
    // terminated.
    std::strncpy(request.ifr_name, interface, IFNAMSIZ - 1);
    request.ifr_data = reinterpret_cast<char*>(&value);
    const bool on = ::ioctl(sock, SIOCETHTOOL, &request) == 0 && value.data != 0;
    ::close(sock);
    return on;
}

// TCP through the tunnel each way in both families, several megabytes at full speed: where the
// adapter offloads segmentation, the client's side hands large TCP packets over whole and the
// tunnel cuts them up; every byte must arrive, once and in order.
TEST_F(EmbeddedTunnelE2E, TcpStreamsArriveWholeAndInOrderBothWays) {
    const auto up = tunnel_up(config());
    ASSERT_TRUE(up.ok()) << up.error();
    ASSERT_TRUE(ping_dns());
    EXPECT_TRUE(segmentation_offloaded("ostrel"));
    // 6 * 1048576 = 6291456 bytes, or 24 of the sender's 256 KiB chunks.
    constexpr std::size_t TOTAL = 6 << 20;
    struct Case {
        const char* name;
        int family;
        std::string address;
        bool upload;
    };
    // The client opens the connection in all four cases; upload only decides which end sends. Each
    // pass makes a new pair and closes it at its end.
    for (const Case& c : {Case{"IPv4 upload", AF_INET, TUNNEL_DNS, true}, Case{"IPv4 download", AF_INET, TUNNEL_DNS, false},
                          Case{"IPv6 upload", AF_INET6, TUNNEL_DNS6, true},
                          Case{"IPv6 download", AF_INET6, TUNNEL_DNS6, false}}) {
        SCOPED_TRACE(c.name);
        TcpPair pair;
        std::string error;
        ASSERT_TRUE(tcp_pair(relay_, c.family, c.address, pair, error)) << error;
        // The relay end lies in the other namespace, so in either direction the bytes cross the
        // tunnel once.
        const TcpTransfer got = c.upload ? transfer(pair.client, pair.relay, TOTAL) : transfer(pair.relay, pair.client, TOTAL);
        EXPECT_EQ(got.received, TOTAL);
        EXPECT_FALSE(got.first_wrong) << "first wrong byte at " << got.first_wrong.value_or(0);
        EXPECT_EQ(got.error, "");
    }
    ASSERT_TRUE(tunnel_down().ok());
    expect_nothing_left();
}

// The CPU time this process used, user and system.
std::chrono::microseconds process_cpu() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto us = [](const timeval& t) { return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec); };
    return us(usage.ru_utime) + us(usage.ru_stime);
}

TEST_F(EmbeddedTunnelE2E, AdapterRemovedUnderTheTunnelIsReportedAndNotSpunOn) {
    const auto up = tunnel_up(config());
    ASSERT_TRUE(up.ok()) << up.error();
    ASSERT_TRUE(ping_dns());
    const auto removed = std::chrono::steady_clock::now();
    must("ip", {"link", "del", "ostrel"});
    auto seen_down = removed;
    // Gives up after 10 s, so a loss that goes unreported fails the assertion below and does not
    // hang the test.
    while (tunnel_status() != TunnelStatus::Down && seen_down - removed < 10s) {
        std::this_thread::sleep_for(10ms);
        seen_down = std::chrono::steady_clock::now();
    }
    ASSERT_EQ(tunnel_status(), TunnelStatus::Down);
    const auto fault = tunnel_fault();
    ASSERT_TRUE(fault.has_value());
    // Only the prefix is compared, and the rest of the message is left open.
    EXPECT_TRUE(fault->starts_with("the tunnel adapter failed: ")) << *fault;
    // Figures for the record (the status poll reads every 2 s).
    std::cout << "down " << std::chrono::duration_cast<std::chrono::milliseconds>(seen_down - removed).count()
              << " ms after the adapter went: " << *fault << "\n";

    const auto before = process_cpu();
    std::this_thread::sleep_for(1s);
    const auto used = process_cpu() - before;
    std::cout << "CPU over the next second: " << used.count() / 1000 << " ms\n";
    // One thread spinning through the sleep would use close to 1000 ms, so 250 ms tells it from
    // idle threads and leaves room for a slow machine.
    EXPECT_LT(used, 250ms) << "a pump is spinning";

    // The kernel removes routes through the adapter together with it, but the relay's route runs
    // over c0. Stopping still has to succeed here, clear what is left and forget the fault.
    ASSERT_TRUE(tunnel_down().ok());
    expect_nothing_left();
    EXPECT_FALSE(tunnel_fault().has_value());
}

// A separate process that holds the tunnel, as the program would.
struct Holder {
    pid_t pid = 0;
    int out = -1;

    // The strings are all in argv before pointers to them are taken, since adding more could move
    // them. If the spawn fails, pid stays 0 and line() meets the end of the pipe and returns an
    // empty string.
    explicit Holder(const Args& args) {
        int fds[2];
        // With O_CLOEXEC, other children started meanwhile do not inherit the pipe. The copy made
        // onto descriptor 1 drops the flag, so the holder keeps just its standard output, and the
        // pipe ends when it exits.
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        std::vector<std::string> argv{OSTREL_TUNNEL_HOLDER};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargv;
        for (auto& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        if (::posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, cargv.data(), environ) != 0) pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out = fds[0];
    }
    // Kills a child the test did not wait for, for example after a failed assertion. wait() sets
    // pid to 0, so a collected child is not signalled again under an id that may have been reused.
    ~Holder() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            (void)wait();
        }
        if (out >= 0) ::close(out);
    }
    // The next line it prints, waiting at most 20 s.
    std::string line() {
        std::string text;
        char c = 0;
        while (text.empty() || text.back() != '\n') {
            pollfd p{out, POLLIN, 0};
            if (::poll(&p, 1, 20000) <= 0 || ::read(out, &c, 1) != 1) return text;
            text.push_back(c);
        }
        text.pop_back();
        return text;
    }
    // How it ended; one that has not ended within 30 s is killed (and reads as killed).
    int wait() {
        int status = 0;
        for (int i = 0; i < 3000 && ::waitpid(pid, &status, WNOHANG) == 0; ++i) {
            std::this_thread::sleep_for(10ms);
            if (i == 2999) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
            }
        }
        pid = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
};

// PROGRAMDATA is set in SetUpTestSuite() before any child starts, so this process and the holder
// mean the same file below work_.
bool record_exists() { return fs::exists(fs::path(std::getenv("PROGRAMDATA")) / "OstrelVPN" / "added-routes"); }

TEST_F(EmbeddedTunnelE2E, QuitSignalsBringTheTunnelDownAndLeaveNothing) {
    for (const int signal : {SIGTERM, SIGINT}) {
        Holder holder({client_private_, relay_public_, RELAY_IP + ":51820", CLIENT_TUNNEL_IP + "/32",
                       CLIENT_TUNNEL_IP6 + "/128"});
        // The printed line is the signal that the tunnel stands. Looking at the adapter or the
        // routes earlier would race with the child.
        ASSERT_EQ(holder.line(), "up");
        EXPECT_TRUE(adapter_exists());
        EXPECT_TRUE(record_exists());
        EXPECT_NE(client_routes().find(RELAY_IP + " via"), std::string::npos);
        ::kill(holder.pid, signal);
        EXPECT_EQ(holder.line(), "down");
        // Zero means that the process handled the signal and exited by itself; the signal's
        // default action would give -15 or -2 here.
        EXPECT_EQ(holder.wait(), 0) << "signal " << signal;
        expect_nothing_left();
        EXPECT_FALSE(record_exists());
    }
}

TEST_F(EmbeddedTunnelE2E, WhatAKilledRunLeftIsRemovedAtTheNextStart) {
    Holder holder({client_private_, relay_public_, RELAY_IP + ":51820", CLIENT_TUNNEL_IP + "/32"});
    ASSERT_EQ(holder.line(), "up");
    ::kill(holder.pid, SIGKILL);
    // SIGKILL cannot be caught, so no clean-up of the holder's own has run. Waiting for its end
    // also makes sure that its adapter is gone before the checks.
    EXPECT_EQ(holder.wait(), -SIGKILL);
    // The adapter went with the process; the relay route and its record stayed.
    EXPECT_NE(client_routes().find(RELAY_IP + " via"), std::string::npos);
    EXPECT_TRUE(record_exists());

    // A new process knows nothing of the first one but the record on disk, so that is what it has
    // to work from. Its exit is awaited before the routes are checked.
    Holder next({"clean"});
    EXPECT_EQ(next.wait(), 0);
    expect_nothing_left();
    EXPECT_FALSE(record_exists());
}

TEST_F(EmbeddedTunnelE2E, FailedStartsLeaveNothingBehind) {
    TunnelConfig bad_key = config();
    // The space after "not" is the first character outside the base64 alphabet: code 32 at index
    // 3, as the expected error says.
    bad_key.private_key = "not a key";
    const auto unreadable = tunnel_up(bad_key);
    ASSERT_FALSE(unreadable.ok());
    EXPECT_EQ(unreadable.error(), "unreadable private key: Invalid symbol 32, offset 3.");
    expect_nothing_left();

    // An equal route already there makes the second half-default route fail.
    must("ip", {"route", "add", "128.0.0.0/1", "via", ROUTER_CLIENT_SIDE, "metric", "1"});
    const auto blocked = tunnel_up(config());
    // The test takes its own route out before asserting anything, so a failed assertion does not
    // leave it to the tests that follow, and expect_nothing_left() does not find it.
    must("ip", {"route", "del", "128.0.0.0/1", "via", ROUTER_CLIENT_SIDE, "metric", "1"});
    ASSERT_FALSE(blocked.ok());
    EXPECT_EQ(blocked.error(), "RTNETLINK answers: File exists");
    // The half that was added before the failure has to be taken back as well, together with the
    // adapter and the relay's route.
    expect_nothing_left();

    // Without a gateway the relay's own datagrams would loop into the tunnel: no start.
    // (The relay stays reachable through a route of its own network.)
    must("ip", {"route", "del", "default", "via", ROUTER_CLIENT_SIDE});
    must("ip", {"route", "add", "10.99.2.0/24", "via", ROUTER_CLIENT_SIDE});
    const auto no_gateway = tunnel_up(config());
    must("ip", {"route", "del", "10.99.2.0/24", "via", ROUTER_CLIENT_SIDE});
    // The default route belongs to the network the whole suite shares, so it is restored before
    // the first assertion can end the test.
    must("ip", {"route", "add", "default", "via", ROUTER_CLIENT_SIDE});
    ASSERT_FALSE(no_gateway.ok());
    EXPECT_EQ(no_gateway.error(), "no route to the relay " + RELAY_IP + ": the default gateway was not found");
    expect_nothing_left();
}

TEST_F(EmbeddedTunnelE2E, SilentRelayLeavesTheTunnelUpWithoutHandshake) {
    // The relay listens on 51820 only, so nothing answers the handshake on this port. The start
    // still succeeds, because it does not wait for one.
    const auto up = tunnel_up(config(RELAY_IP + ":51999"));
    ASSERT_TRUE(up.ok()) << up.error();
    // Uses run() directly with a single request and a 1 s wait: the ping is meant to fail, and
    // ping() would send three and wait longer. It also gives the tunnel traffic to start a
    // handshake with.
    EXPECT_FALSE(run("ping", {"-c", "1", "-W", "1", TUNNEL_DNS}).succeeded());
    EXPECT_EQ(tunnel_status(), TunnelStatus::EmbeddedUp);
    // No handshake is an absent value, not an age of 0, which would read as one that has just
    // happened.
    EXPECT_FALSE(tunnel_stats().handshake_age.has_value());
    ASSERT_TRUE(tunnel_down().ok());
    expect_nothing_left();
}

}  // namespace
}  // namespace ostrel
