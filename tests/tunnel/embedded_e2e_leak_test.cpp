// End to end through the embedded tunnel: while it is up no packet of either family leaves the
// uplink in the clear but the tunnel's own datagrams to the relay, over IPv4 or IPv6.
#include <algorithm>
#include <string>
#include <thread>

#include "support/uplink_watch.h"
#include "tunnel/embedded_e2e_fixture.h"

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;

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
    const std::string routes6 = client_routes6();
    EXPECT_NE(routes6.find("::/1 dev ostrel"), std::string::npos) << routes6;
    EXPECT_NE(routes6.find("8000::/1 dev ostrel"), std::string::npos) << routes6;
    {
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
        EXPECT_TRUE(leaks.empty()) << leaks.size() << " packets in the clear, the first to " << leaks.front();
    }
    ASSERT_TRUE(tunnel_down().ok());
    expect_nothing_left();
}

TEST_F(EmbeddedTunnelE2E, IpV6RelayIsPinnedThroughTheIpV6Gateway) {
    const auto up = tunnel_up(config("[" + RELAY_IP6 + "]:51820"));
    ASSERT_TRUE(up.ok()) << up.error();
    const std::string routes6 = client_routes6();
    EXPECT_NE(routes6.find(RELAY_IP6 + " via " + ROUTER_CLIENT_SIDE6 + " dev c0"), std::string::npos) << routes6;
    UplinkWatch watch("c0", {RELAY_IP6 + " udp 51820"});
    ASSERT_TRUE(watch.ok());
    EXPECT_TRUE(ping(TUNNEL_DNS6));
    EXPECT_TRUE(ping(TUNNEL_DNS));
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(watch.leaks().empty()) << watch.leaks().front();
    ASSERT_TRUE(tunnel_down().ok());
    expect_nothing_left();
}

}  // namespace
}  // namespace ostrel::test
