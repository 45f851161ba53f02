// End to end through the embedded tunnel: traffic of both families and both directions arrives
// whole and in order, is counted, and is written to the statistics trace.
#include <arpa/inet.h>
#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tunnel/embedded_e2e_fixture.h"
#include "tunnel/numbered_stream.h"
#include "tunnel/tcp_transfer.h"

namespace ostrel::test {
namespace {

TEST_F(EmbeddedTunnelE2E, TunnelCarriesTrafficAndIsUndoneByDown) {
    const auto up = tunnel_up(config());
    ASSERT_TRUE(up.ok()) << up.error();
    EXPECT_EQ(tunnel_status(), TunnelStatus::EmbeddedUp);
    EXPECT_TRUE(adapter_exists());
    const std::string routes = client_routes();
    EXPECT_NE(routes.find("0.0.0.0/1 dev ostrel"), std::string::npos) << routes;
    EXPECT_NE(routes.find("128.0.0.0/1 dev ostrel"), std::string::npos) << routes;
    EXPECT_NE(routes.find(RELAY_IP + " via " + ROUTER_CLIENT_SIDE), std::string::npos) << routes;

    EXPECT_TRUE(ping_dns());
    const TunnelStats first = tunnel_stats();
    ASSERT_TRUE(first.handshake_age.has_value());
    EXPECT_LE(*first.handshake_age, 5u);
    EXPECT_GT(first.rx_bytes, 0u);
    EXPECT_GT(first.tx_bytes, 0u);
    EXPECT_TRUE(ping_dns());
    const TunnelStats second = tunnel_stats();
    EXPECT_GT(second.rx_bytes, first.rx_bytes);
    EXPECT_GT(second.tx_bytes, first.tx_bytes);

    // The writer adds a row every 2 s and one more after the stop, so every packet is counted.
    const auto down = tunnel_down();
    ASSERT_TRUE(down.ok()) << down.error();
    expect_nothing_left();

    std::ifstream trace(work_ / "ostrel-tunnel-trace.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(trace, line);) lines.push_back(line);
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
        outbound = out[0];
        inbound = in[0];
        round_trips += echoes[0];
    }
    EXPECT_GE(outbound, 6);  // six echo requests at least went out
    EXPECT_GE(inbound, 6);
    EXPECT_GE(round_trips, 6);  // and their replies were matched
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
    constexpr std::uint16_t PORT = 40404;
    std::string error;
    const int client = test::bound_udp_socket("", CLIENT_TUNNEL_IP, PORT, error);
    const int relay = test::bound_udp_socket(relay_, TUNNEL_DNS, PORT, error);
    ASSERT_TRUE(client >= 0 && relay >= 0) << error;

    const test::StreamPacing pacing{40000, 64};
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

// Whether the interface takes TCP segmentation offload: its sender then hands it large packets.
bool segmentation_offloaded(const char* interface) {
    const int sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ethtool_value value{};
    value.cmd = ETHTOOL_GTSO;
    ifreq request{};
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
    constexpr std::size_t TOTAL = 6 << 20;
    struct Case {
        const char* name;
        int family;
        std::string address;
        bool upload;
    };
    for (const Case& c : {Case{"IPv4 upload", AF_INET, TUNNEL_DNS, true}, Case{"IPv4 download", AF_INET, TUNNEL_DNS, false},
                          Case{"IPv6 upload", AF_INET6, TUNNEL_DNS6, true},
                          Case{"IPv6 download", AF_INET6, TUNNEL_DNS6, false}}) {
        SCOPED_TRACE(c.name);
        TcpPair pair;
        std::string error;
        ASSERT_TRUE(tcp_pair(relay_, c.family, c.address, pair, error)) << error;
        const TcpTransfer got = c.upload ? transfer(pair.client, pair.relay, TOTAL) : transfer(pair.relay, pair.client, TOTAL);
        EXPECT_EQ(got.received, TOTAL);
        EXPECT_FALSE(got.first_wrong) << "first wrong byte at " << got.first_wrong.value_or(0);
        EXPECT_EQ(got.error, "");
    }
    ASSERT_TRUE(tunnel_down().ok());
    expect_nothing_left();
}

}  // namespace
}  // namespace ostrel::test
