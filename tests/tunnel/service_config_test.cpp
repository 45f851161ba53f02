/*
 * Checks the conversions between a tunnel configuration, the argument lists for outside programs
 * and the text those programs print. The tests pass in strings or a TunnelConfig and compare the
 * returned values, and parse_wg_dump gets the current time as an argument, so the results don't
 * depend on the machine. Writer and reader are tied together by sample_config: its written text is
 * compared in full and also goes back through config_relay_ipv4. Larger sets of inputs sit in
 * tables whose loops add the input to the failure message.
 */
#include "tunnel/service_config.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Two addresses and two DNS servers make the ", " between list entries visible, and the IPv4
// endpoint gives the reader test a host to find.
TunnelConfig sample_config() {
    TunnelConfig config;
    config.private_key = "cGsAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
    config.addresses = {"10.64.12.34/32", "fc00:bbbb:bbbb:bb01::c:1222/128"};
    config.dns = {"10.64.0.1", "fda8:75e8:355::1"};
    config.peer_public_key = "cHViAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
    config.endpoint = "185.65.134.66:51820";
    return config;
}

TEST(WireguardConfigText, WritesBothSectionsWithEveryValueUnchanged) {
    // Comparing the whole text fixes the line order, the blank line between the sections and the
    // final newline. AllowedIPs and PersistentKeepalive are supplied by the writer, as
    // sample_config sets neither.
    EXPECT_EQ(wireguard_config_text(sample_config()),
              "[Interface]\n"
              "PrivateKey = cGsAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=\n"
              "Address = 10.64.12.34/32, fc00:bbbb:bbbb:bb01::c:1222/128\n"
              "DNS = 10.64.0.1, fda8:75e8:355::1\n"
              "\n"
              "[Peer]\n"
              "PublicKey = cHViAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=\n"
              "Endpoint = 185.65.134.66:51820\n"
              "AllowedIPs = 0.0.0.0/0, ::/0\n"
              "PersistentKeepalive = 25\n");
}

TEST(WireguardConfigText, WithoutDnsHasNoDnsLineAndKeepsAnEmptyAddressLine) {
    TunnelConfig config = sample_config();
    config.dns.clear();
    config.addresses.clear();
    // The spaces are written as given, which makes two after "=" in the expected line. Trimming is
    // left to the reading side, where relay_ipv4 accepts blanks around an endpoint.
    config.endpoint = " relay.example.net:51820 ";
    const std::string text = wireguard_config_text(config);
    EXPECT_EQ(text.find("DNS"), std::string::npos);
    // Starting the match at "\n" and ending it at "[Peer]" shows that the dropped DNS line leaves
    // no gap of its own behind the empty Address line.
    EXPECT_NE(text.find("\nAddress = \n\n[Peer]\n"), std::string::npos);
    EXPECT_NE(text.find("\nEndpoint =  relay.example.net:51820 \n"), std::string::npos);
}

TEST(RelayIpv4, PinsOnlyDottedDecimalIpv4Hosts) {
    const struct {
        const char* endpoint;
        std::optional<std::string> relay;
    } cases[] = {
        {"185.65.134.66:51820", "185.65.134.66"},
        {" \t185.65.134.66:51820\n", "185.65.134.66"},
        {"185.65.134.66", "185.65.134.66"},
        {"0.0.0.0:1", "0.0.0.0"},
        {"relay.example.net:51820", std::nullopt},
        {"[2001:db8::1]:51820", std::nullopt},
        {"2001:db8::1", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"256.1.1.1:51820", std::nullopt},
        {"01.2.3.4:51820", std::nullopt},
        {"1.2.3:51820", std::nullopt},
        {"1.2.3.4.5:51820", std::nullopt},
        {"1.2.3.4:51820:7", std::nullopt},
        {"+1.2.3.4:51820", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(relay_ipv4(c.endpoint), c.relay) << "endpoint \"" << c.endpoint << '"';
}

TEST(ConfigRelayIpv4, ReadsTheFirstEndpointLineOnly) {
    EXPECT_EQ(config_relay_ipv4(wireguard_config_text(sample_config())), "185.65.134.66");
    // Indentation, CRLF line ends and missing blanks around "=" are accepted, while the key itself
    // must match in case, as the "endpoint" line below shows.
    EXPECT_EQ(config_relay_ipv4("[Peer]\r\n  Endpoint=10.1.2.3:51820  \r\n"), "10.1.2.3");
    // A first Endpoint line without "=" or without an IPv4 host ends the search.
    EXPECT_EQ(config_relay_ipv4("Endpoint 10.1.2.3:1\nEndpoint = 10.9.9.9:1\n"), std::nullopt);
    EXPECT_EQ(config_relay_ipv4("Endpoint = relay.example.net:1\nEndpoint = 10.9.9.9:1\n"), std::nullopt);
    EXPECT_EQ(config_relay_ipv4("endpoint = 10.1.2.3:1\n"), std::nullopt);
    EXPECT_EQ(config_relay_ipv4(""), std::nullopt);
}

// Blank lines at the end are skipped and the line end is cut off with its "\r", but the line's own
// spaces stay. If nothing but whitespace was printed, the caller's fallback text is returned.
TEST(CommandErrorText, TakesTheLastNonBlankLineWithItsSpaces) {
    const struct {
        const char* output;
        const char* text;
    } cases[] = {
        {"first\n  last line kept  \r\n \t\r\n\n", "  last line kept  "},
        {"Error: tunnel already installed\r\n", "Error: tunnel already installed"},
        {"only line without end", "only line without end"},
        {"", "default"},
        {" \r\n\t\n\n", "default"},
    };
    for (const auto& c : cases) EXPECT_EQ(command_error_text(c.output, "default"), c.text) << c.output;
}

TEST(GatewayFromOutput, BlankOrUnspecifiedMeansNoGateway) {
    EXPECT_EQ(gateway_from_output("192.168.1.1\r\n"), "192.168.1.1");
    EXPECT_EQ(gateway_from_output("  fe80::1 \n"), "fe80::1");
    EXPECT_EQ(gateway_from_output("0.0.0.0\r\n"), std::nullopt);
    EXPECT_EQ(gateway_from_output(" \r\n"), std::nullopt);
    EXPECT_EQ(gateway_from_output(""), std::nullopt);
}

// Ages are measured from this fixed time: a handshake at 1699999990 is 10 seconds old.
constexpr std::int64_t NOW = 1'700'000'000;
// A dump starts with this line of four tab-separated fields. The peer lines after it have eight,
// of which the fifth is the handshake time and the sixth and seventh are the counters.
constexpr char INTERFACE_LINE[] = "cHJpdg==\tcHVi\t51820\toff\n";

// A bad field costs only its own value, but a peer line that is too short gives empty stats, even
// where its handshake would parse. The largest 64-bit value, 18446744073709551615, is kept, and
// one more counts as 0.
TEST(ParseWgDump, ReadsTheFirstPeer) {
    const struct {
        std::string dump;
        TunnelStats stats;
    } cases[] = {
        {std::string(INTERFACE_LINE) +
             "cGVlcg==\t(none)\t185.65.134.66:51820\t0.0.0.0/0,::/0\t1699999990\t100\t200\t25\n",
         {10, 100, 200}},
        {std::string(INTERFACE_LINE) + "p\t(none)\te\ta\t1699999990\t+7\t+8\t25\r\np2\t-\t-\t-\t1\t1\t1\t1\n",
         {10, 7, 8}},
        // No handshake yet: the age is absent while the counters count.
        {std::string(INTERFACE_LINE) + "p\t(none)\te\ta\t0\t5\t6\toff\n", {std::nullopt, 5, 6}},
        // A handshake ahead of the local clock is 0 seconds old.
        {std::string(INTERFACE_LINE) + "p\t(none)\te\ta\t1700000100\t1\t2\toff\n", {0, 1, 2}},
        // Fields that do not parse, or overflow, count as 0.
        {std::string(INTERFACE_LINE) + "p\t(none)\te\ta\tsoon\t18446744073709551616\t-3\toff\n", {std::nullopt, 0, 0}},
        {std::string(INTERFACE_LINE) + "p\t(none)\te\ta\t1699999999\t18446744073709551615\t\t",
         {1, 18446744073709551615u, 0}},
        {INTERFACE_LINE, {}},
        {std::string(INTERFACE_LINE) + "p\t(none)\te\ta\t1699999990\t100\n", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_wg_dump(c.dump, NOW), c.stats) << c.dump;
}

TEST(ParseWgDump, AClockBefore1970GivesAZeroAge) {
    const std::string dump = std::string(INTERFACE_LINE) + "p\t(none)\te\ta\t5\t1\t2\toff\n";
    // The difference -1 - 5 = -6 is clamped to 0; as an unsigned number it would wrap to an
    // enormous age.
    EXPECT_EQ(parse_wg_dump(dump, -1).handshake_age, 0u);
}

TEST(ServiceArguments, MatchWhatTheWindowsProgramsExpect) {
    EXPECT_EQ(route_pin_args("185.65.134.66", "192.168.1.1"),
              (Args{"add", "185.65.134.66", "mask", "255.255.255.255", "192.168.1.1", "metric", "1"}));
    EXPECT_EQ(install_tunnel_args("C:\\ProgramData\\OstrelVPN\\ostrel.conf"),
              (Args{"/installtunnelservice", "C:\\ProgramData\\OstrelVPN\\ostrel.conf"}));
    EXPECT_EQ(uninstall_tunnel_args(), (Args{"/uninstalltunnelservice", "ostrel"}));
    EXPECT_EQ(wg_dump_args(), (Args{"show", "ostrel", "dump"}));
    const Args gateway = gateway_query_args();
    // Stops the test here on a wrong count, since gateway[3] below would otherwise read past the
    // end.
    ASSERT_EQ(gateway.size(), 4u);
    EXPECT_EQ(gateway[3].size(), 134u);
    EXPECT_EQ(gateway[3],
              "(Get-NetRoute -DestinationPrefix '0.0.0.0/0' -ErrorAction SilentlyContinue | Sort-Object RouteMetric "
              "| Select-Object -First 1).NextHop");
}

TEST(ServiceConfig, PinnedRouteNoteNamesOnlyAnIpv4HostRouteThroughAGateway) {
    EXPECT_EQ(parse_pinned_route("185.65.134.66 192.168.1.1\n"), (std::pair<std::string, std::string>{"185.65.134.66", "192.168.1.1"}));
    for (const char* bad : {"185.65.134.66 192.168.1.1", "185.65.134.66  192.168.1.1\n", "185.65.134.66\n",
                            "185.65.134.66:51820 192.168.1.1\n", "0.0.0.0/0 192.168.1.1\n", "2001:db8::1 fe80::1\n",
                            "185.65.134.66 192.168.1.1 x\n", "relay.example.net 192.168.1.1\n", ""}) {
        EXPECT_EQ(parse_pinned_route(bad), std::nullopt) << bad;
    }
    // Deleting names the mask and gateway used when adding, so a route to the same host through
    // another gateway doesn't match.
    EXPECT_EQ(route_unpin_args("185.65.134.66", "192.168.1.1"),
              (Args{"delete", "185.65.134.66", "mask", "255.255.255.255", "192.168.1.1"}));
}

}  // namespace
}  // namespace ostrel
