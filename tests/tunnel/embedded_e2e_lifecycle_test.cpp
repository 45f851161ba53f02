// End to end through the embedded tunnel: what starting and stopping leave behind, a relay route
// that was there before, failed starts, a silent relay, a lost adapter, quit signals and a killed
// holder.
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "tunnel/embedded_e2e_fixture.h"
#include "tunnel/holder_process.h"

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;

TEST_F(EmbeddedTunnelE2E, RelayRouteThatWasThereBeforeStays) {
    // An administrator's own host route to the relay.
    must("ip", {"route", "add", RELAY_IP + "/32", "via", ROUTER_CLIENT_SIDE, "metric", "1"});
    const auto up = tunnel_up(config());
    ASSERT_TRUE(up.ok()) << up.error();
    EXPECT_TRUE(ping_dns());
    ASSERT_TRUE(tunnel_down().ok());
    const std::string routes = client_routes();
    EXPECT_NE(routes.find(RELAY_IP + " via " + ROUTER_CLIENT_SIDE), std::string::npos) << routes;
    must("ip", {"route", "del", RELAY_IP + "/32", "via", ROUTER_CLIENT_SIDE, "metric", "1"});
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
    while (tunnel_status() != TunnelStatus::Down && seen_down - removed < 10s) {
        std::this_thread::sleep_for(10ms);
        seen_down = std::chrono::steady_clock::now();
    }
    ASSERT_EQ(tunnel_status(), TunnelStatus::Down);
    const auto fault = tunnel_fault();
    ASSERT_TRUE(fault.has_value());
    EXPECT_TRUE(fault->starts_with("the tunnel adapter failed: ")) << *fault;
    // Figures for the record (the status poll reads every 2 s).
    std::cout << "down " << std::chrono::duration_cast<std::chrono::milliseconds>(seen_down - removed).count()
              << " ms after the adapter went: " << *fault << "\n";

    const auto before = process_cpu();
    std::this_thread::sleep_for(1s);
    const auto used = process_cpu() - before;
    std::cout << "CPU over the next second: " << used.count() / 1000 << " ms\n";
    EXPECT_LT(used, 250ms) << "a pump is spinning";

    ASSERT_TRUE(tunnel_down().ok());
    expect_nothing_left();
    EXPECT_FALSE(tunnel_fault().has_value());
}

bool record_exists() { return fs::exists(fs::path(std::getenv("PROGRAMDATA")) / "OstrelVPN" / "added-routes"); }

TEST_F(EmbeddedTunnelE2E, QuitSignalsBringTheTunnelDownAndLeaveNothing) {
    for (const int signal : {SIGTERM, SIGINT}) {
        Holder holder({client_private_, relay_public_, RELAY_IP + ":51820", CLIENT_TUNNEL_IP + "/32",
                       CLIENT_TUNNEL_IP6 + "/128"});
        ASSERT_EQ(holder.line(), "up");
        EXPECT_TRUE(adapter_exists());
        EXPECT_TRUE(record_exists());
        EXPECT_NE(client_routes().find(RELAY_IP + " via"), std::string::npos);
        ::kill(holder.pid, signal);
        EXPECT_EQ(holder.line(), "down");
        EXPECT_EQ(holder.wait(), 0) << "signal " << signal;
        expect_nothing_left();
        EXPECT_FALSE(record_exists());
    }
}

TEST_F(EmbeddedTunnelE2E, WhatAKilledRunLeftIsRemovedAtTheNextStart) {
    Holder holder({client_private_, relay_public_, RELAY_IP + ":51820", CLIENT_TUNNEL_IP + "/32"});
    ASSERT_EQ(holder.line(), "up");
    ::kill(holder.pid, SIGKILL);
    EXPECT_EQ(holder.wait(), -SIGKILL);
    // The adapter went with the process; the relay route and its record stayed.
    EXPECT_NE(client_routes().find(RELAY_IP + " via"), std::string::npos);
    EXPECT_TRUE(record_exists());

    Holder next({"clean"});
    EXPECT_EQ(next.wait(), 0);
    expect_nothing_left();
    EXPECT_FALSE(record_exists());
}

TEST_F(EmbeddedTunnelE2E, FailedStartsLeaveNothingBehind) {
    TunnelConfig bad_key = config();
    bad_key.private_key = "not a key";
    const auto unreadable = tunnel_up(bad_key);
    ASSERT_FALSE(unreadable.ok());
    EXPECT_EQ(unreadable.error(), "unreadable private key: Invalid symbol 32, offset 3.");
    expect_nothing_left();

    // An equal route already there makes the second half-default route fail.
    must("ip", {"route", "add", "128.0.0.0/1", "via", ROUTER_CLIENT_SIDE, "metric", "1"});
    const auto blocked = tunnel_up(config());
    must("ip", {"route", "del", "128.0.0.0/1", "via", ROUTER_CLIENT_SIDE, "metric", "1"});
    ASSERT_FALSE(blocked.ok());
    EXPECT_EQ(blocked.error(), "RTNETLINK answers: File exists");
    expect_nothing_left();

    // Without a gateway the relay's own datagrams would loop into the tunnel: no start.
    // (The relay stays reachable through a route of its own network.)
    must("ip", {"route", "del", "default", "via", ROUTER_CLIENT_SIDE});
    must("ip", {"route", "add", "10.99.2.0/24", "via", ROUTER_CLIENT_SIDE});
    const auto no_gateway = tunnel_up(config());
    must("ip", {"route", "del", "10.99.2.0/24", "via", ROUTER_CLIENT_SIDE});
    must("ip", {"route", "add", "default", "via", ROUTER_CLIENT_SIDE});
    ASSERT_FALSE(no_gateway.ok());
    EXPECT_EQ(no_gateway.error(), "no route to the relay " + RELAY_IP + ": the default gateway was not found");
    expect_nothing_left();
}

TEST_F(EmbeddedTunnelE2E, SilentRelayLeavesTheTunnelUpWithoutHandshake) {
    const auto up = tunnel_up(config(RELAY_IP + ":51999"));
    ASSERT_TRUE(up.ok()) << up.error();
    EXPECT_FALSE(run("ping", {"-c", "1", "-W", "1", TUNNEL_DNS}).succeeded());
    EXPECT_EQ(tunnel_status(), TunnelStatus::EmbeddedUp);
    EXPECT_FALSE(tunnel_stats().handshake_age.has_value());
    ASSERT_TRUE(tunnel_down().ok());
    expect_nothing_left();
}

}  // namespace
}  // namespace ostrel::test
