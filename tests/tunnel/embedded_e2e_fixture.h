/*
 * Builds the network once per suite, runs a relay in it and gives the tests a matching client
 * configuration, pings and a clean-up check. The suite set-up isolates the process first, then
 * build_topology makes links, keys, the relay process and its peer settings in that order, each
 * step needing the ones before. What went wrong is kept in static flags, from which SetUp decides
 * whether a test is skipped, fails or runs. Teardown goes the other way: tunnel, relay process,
 * namespaces, files.
 */
#pragma once
// End to end: the embedded tunnel from a client network namespace, through a router namespace,
// to a wireguard-go relay in a third namespace. The test process moves itself into a fresh
// namespace first and never touches the root namespace. This is the fixture the
// embedded_e2e_*_test files share: the addresses, the topology and the checks after a test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/process_runner.h"
#include "tunnel/tunnel.h"

// POSIX has programs declare this themselves; posix_spawnp takes it to pass the environment on to
// the relay.
extern char** environ;

namespace ostrel::test {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

inline const std::string RELAY_IP = "10.99.2.2";
inline const std::string ROUTER_CLIENT_SIDE = "10.99.1.1";
inline const std::string CLIENT_TUNNEL_IP = "10.64.1.2";
inline const std::string TUNNEL_DNS = "10.64.0.1";
inline const std::string CLIENT_TUNNEL_IP6 = "fc00:bbbb:bbbb:bb01::2";
inline const std::string TUNNEL_DNS6 = "fda8:75e8:355::1";
// The uplink is dual-stack; these lie beyond the router, outside the tunnel.
inline const std::string RELAY_IP6 = "fd99:2::2";
inline const std::string ROUTER_CLIENT_SIDE6 = "fd99:1::1";
inline const std::string OUTSIDE_IP = "10.99.2.1";
inline const std::string OUTSIDE_IP6 = "fd99:2::1";

// Returns the whole link text, such as net:[N], or an empty string when the link cannot be read.
inline std::string inode_of(const char* path) {
    std::error_code ec;
    return fs::read_symlink(path, ec).string();
}

// Folds a command that could not be run into the same result type, with the reason in err, so
// callers have one shape to check.
inline CommandOutput run(const std::string& program, const Args& args) {
    auto ran = run_command(program, args);
    if (!ran) return CommandOutput{std::nullopt, "", ran.error()};
    return *ran;
}

// Runs a set-up step; a failure is reported and remembered.
inline bool setup_failed = false;
// Does not stop its caller: later steps still run and report their own failures, and
// build_topology reads the flag at its end.
inline void must(const std::string& program, const Args& args) {
    const auto ran = run(program, args);
    if (ran.succeeded()) return;
    std::string line = program;
    for (const auto& a : args) line += " " + a;
    ADD_FAILURE() << line << ": " << ran.err;
    setup_failed = true;
}

inline std::string client_routes() { return run("ip", {"-4", "route", "show"}).out; }

inline std::string client_routes6() { return run("ip", {"-6", "route", "show"}).out; }

// if_nametoindex gives 0 for an unknown name, and looks only in the network namespace of the
// calling thread.
inline bool adapter_exists() { return ::if_nametoindex("ostrel") != 0; }

class EmbeddedTunnelE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Named namespaces are visible to the whole machine, so the process id keeps parallel runs
        // apart.
        const std::string suffix = std::to_string(::getpid());
        router_ = "ostrel-e2e-router-" + suffix;
        relay_ = "ostrel-e2e-relay-" + suffix;
        // Linux allows 15 characters in an interface name; four letters and a process id of up to
        // seven digits fit.
        relay_if_ = "oswg" + suffix;
        // Computed before TMPDIR is changed below, since temp_directory_path reads that variable.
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
        // Compares with process 1 before any route is touched. If neither link can be read, two
        // empty strings compare equal and the suite is skipped.
        if (inode_of("/proc/self/ns/net") == inode_of("/proc/1/ns/net")) {
            skip_ = "still in the root network namespace";
            return;
        }
        build_topology();
    }

    static void build_topology() {
        using namespace std::chrono_literals;
        // Stays false on each early return below, which makes SetUp fail the tests.
        ready_ = false;
        must("ip", {"link", "set", "lo", "up"});
        must("ip", {"netns", "add", router_});
        must("ip", {"netns", "add", relay_});
        const auto in_router = [](Args a) {
            a.insert(a.begin(), {"netns", "exec", router_});
            must("ip", a);
        };
        const auto in_relay = [](Args a) {
            a.insert(a.begin(), {"netns", "exec", relay_});
            must("ip", a);
        };
        // The peer end is created directly inside the router's namespace, so it never has to be
        // moved there.
        must("ip", {"link", "add", "c0", "type", "veth", "peer", "name", "r0", "netns", router_});
        must("ip", {"addr", "add", "10.99.1.2/24", "dev", "c0"});
        must("ip", {"link", "set", "c0", "up"});
        // Has to follow the address and the link coming up: the kernel refuses a gateway it cannot
        // reach directly.
        must("ip", {"route", "add", "default", "via", ROUTER_CLIENT_SIDE});
        // Without nodad the address stays tentative while the kernel looks for duplicates, and the
        // steps that follow could not use it yet.
        must("ip", {"-6", "addr", "add", "fd99:1::2/64", "dev", "c0", "nodad"});
        must("ip", {"-6", "route", "add", "default", "via", ROUTER_CLIENT_SIDE6});
        in_router({"ip", "link", "add", "r1", "type", "veth", "peer", "name", "y0", "netns", relay_});
        in_router({"ip", "addr", "add", "10.99.1.1/24", "dev", "r0"});
        in_router({"ip", "addr", "add", "10.99.2.1/24", "dev", "r1"});
        in_router({"ip", "link", "set", "r0", "up"});
        in_router({"ip", "link", "set", "r1", "up"});
        in_router({"ip", "-6", "addr", "add", ROUTER_CLIENT_SIDE6 + "/64", "dev", "r0", "nodad"});
        in_router({"ip", "-6", "addr", "add", OUTSIDE_IP6 + "/64", "dev", "r1", "nodad"});
        // Without forwarding the router would drop packets passing between r0 and r1, and the
        // client could not reach the relay.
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
        // wg set takes a private key as a file path. The temporary stream is closed at the end of
        // this statement, so the key is on disk before it is read.
        std::ofstream(relay_key) << relay_private_ << "\n";

        // wireguard-go in the foreground, so that the test can end it by its id.
        const std::vector<std::string> argv{"ip", "netns", "exec", relay_, "wireguard-go", "-f", relay_if_};
        std::vector<char*> cargv;
        // posix_spawnp wants char* but does not write to the strings; argv must stay alive until
        // the call returns.
        for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
        cargv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // ip netns exec replaces itself with the command, so this id is that of wireguard-go.
        // Errors come back as the return value, not in errno.
        const int rc = ::posix_spawnp(&relay_pid_, "ip", &actions, nullptr, cargv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            ADD_FAILURE() << "wireguard-go: " << rc;
            return;
        }
        bool up = false;
        // Up to 100 tries with 50 ms between them, so at least five seconds before giving up.
        for (int i = 0; i < 100 && !up; ++i) {
            std::this_thread::sleep_for(50ms);
            up = run("ip", {"netns", "exec", relay_, "ip", "link", "show", relay_if_}).succeeded();
        }
        if (!up) {
            ADD_FAILURE() << "wireguard-go did not make its interface";
            return;
        }
        // Possible only once the interface exists. The allowed addresses are also a filter: the
        // relay drops tunnel packets from any other source.
        in_relay({"wg", "set", relay_if_, "private-key", relay_key.string(), "listen-port", "51820", "peer",
                  wg_pubkey(client_private_), "allowed-ips", CLIENT_TUNNEL_IP + "/32," + CLIENT_TUNNEL_IP6 + "/128"});
        in_relay({"ip", "addr", "add", TUNNEL_DNS + "/32", "dev", relay_if_});
        in_relay({"ip", "-6", "addr", "add", TUNNEL_DNS6 + "/128", "dev", relay_if_, "nodad"});
        in_relay({"ip", "link", "set", relay_if_, "up"});
        // A /32 address brings no route to its peers and wg set adds none, so replies to the
        // client need these routes.
        in_relay({"ip", "route", "add", CLIENT_TUNNEL_IP + "/32", "dev", relay_if_});
        in_relay({"ip", "-6", "route", "add", CLIENT_TUNNEL_IP6 + "/128", "dev", relay_if_});
        ready_ = !setup_failed;
    }

    static void TearDownTestSuite() {
        ensure_tunnel_down();
        // Zero means that no relay was started, and kill with 0 would signal this test's own
        // process group.
        if (relay_pid_ > 0) {
            ::kill(relay_pid_, SIGTERM);
            int status = 0;
            ::waitpid(relay_pid_, &status, 0);
        }
        // The client namespace goes with this process; the named ones are removed here.
        if (!router_.empty()) (void)run("ip", {"netns", "del", router_});
        // Results are ignored, because a skipped suite has names but never created the namespaces.
        if (!relay_.empty()) (void)run("ip", {"netns", "del", relay_});
        std::error_code ec;
        fs::remove_all(work_, ec);
    }

    void SetUp() override {
        // Tested before ready_, which is false for a skipped suite too and would turn the skip
        // into a failure.
        if (!skip_.empty()) GTEST_SKIP() << skip_;
        ASSERT_TRUE(ready_) << "the namespaces could not be set up";
    }

    // A test that stopped half-way leaves no tunnel to the next one.
    void TearDown() override { ensure_tunnel_down(); }

    static std::string wg_genkey() { return trimmed(run("wg", {"genkey"}).out); }
    // The path reaches sh as $0 and not as script text, so characters in it need no escaping. Each
    // call overwrites the same file.
    static std::string wg_pubkey(const std::string& key) {
        const fs::path file = work_ / "pub.in";
        std::ofstream(file) << key << "\n";
        // wg pubkey reads standard input, which the runner closes: go through a file.
        return trimmed(run("sh", {"-c", "wg pubkey < \"$0\"", file.string()}).out);
    }
    static std::string trimmed(std::string s) {
        while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
        return s;
    }

    // Usable only after build_topology has filled in the keys.
    static TunnelConfig config(const std::string& endpoint = RELAY_IP + ":51820") {
        // As the worker builds it from the session and the entry relay.
        return TunnelConfig{client_private_,
                            {CLIENT_TUNNEL_IP + "/32", CLIENT_TUNNEL_IP6 + "/128"},
                            {"10.64.0.1", "fda8:75e8:355::1"},
                            relay_public_,
                            endpoint};
    }

    static bool ping_dns() { return ping(TUNNEL_DNS); }
    // Three requests 0.2 seconds apart, each waiting up to two seconds; ping succeeds if at least
    // one is answered.
    static bool ping(const std::string& address) {
        return run("ping", {"-c", "3", "-i", "0.2", "-W", "2", address}).succeeded();
    }

    static void expect_nothing_left() {
        EXPECT_FALSE(adapter_exists());
        const std::string routes = client_routes();
        // These two halves cover all of IPv4 and win over the default route by their longer
        // prefix, so one left behind would still divert traffic.
        EXPECT_EQ(routes.find("0.0.0.0/1"), std::string::npos) << routes;
        EXPECT_EQ(routes.find("128.0.0.0/1"), std::string::npos) << routes;
        // The " via" limits the match to a route through a gateway, the kind that carries the
        // relay's own packets outside the tunnel.
        EXPECT_EQ(routes.find(RELAY_IP + " via"), std::string::npos) << routes;
        const std::string routes6 = client_routes6();
        EXPECT_EQ(routes6.find("dev ostrel"), std::string::npos) << routes6;
        EXPECT_EQ(routes6.find(RELAY_IP6 + " via"), std::string::npos) << routes6;
        EXPECT_EQ(tunnel_status(), TunnelStatus::Down);
        EXPECT_EQ(tunnel_stats(), TunnelStats{});
    }

    // Static because GoogleTest makes a new fixture object for each test, while the network serves
    // the whole suite.
    static inline std::string skip_, router_, relay_, relay_if_, client_private_, relay_private_, relay_public_;
    static inline fs::path work_;
    static inline pid_t relay_pid_ = 0;
    static inline bool ready_ = false;
};

}  // namespace ostrel::test
