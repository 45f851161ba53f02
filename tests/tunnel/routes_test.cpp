/*
 * Checks which command lines bring the tunnel's routes and DNS servers up and take them down, and
 * in what order, without running any of them. RecordingRunner plays both the command runner and
 * the route record and writes to one list, so a test compares a single sequence: gateway query,
 * record, relay route, four half routes, DNS. A command without a scripted answer succeeds, so a
 * test scripts just the steps it is about. What embedded_routes_up returns is handed to
 * embedded_routes_down, with the list cleared in between.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tunnel/commands.h"
#include "tunnel/routes.h"

namespace ostrel {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Args = std::vector<std::string>;

// Strings at namespace scope are initialised in the order they are defined, so this must stay
// above GATEWAY, which is built from it.
const std::string QUERY(GATEWAY_QUERY);

// Records every command line; answers from a table of scripted outcomes keyed by the line.
struct RecordingRunner {
    std::vector<std::string> lines;
    std::map<std::string, Result<CommandOutput>> answers;

    // The returned callback points back at this object, which must neither move nor die while the
    // callback is in use.
    CommandRunner runner() {
        return [this](const std::string& program, const Args& args) -> Result<CommandOutput> {
            std::string line = program;
            for (const auto& a : args) line += "|" + a;
            lines.push_back(line);
            // The whole line must match. A command whose arguments changed misses its scripted
            // answer and succeeds, and the difference then shows in the comparison of lines.
            if (auto found = answers.find(line); found != answers.end()) return found->second;
            return CommandOutput{0, "", ""};
        };
    }

    // The route record's steps go into the same list, so their order against the commands shows.
    std::optional<std::string> record_failure;
    PinRecord pin_record() {
        return {[this](const RelayRoute& route) -> Status<> {
                    // Noted before the scripted failure is returned, so a refused attempt shows in
                    // the list too.
                    lines.push_back("record " + route.relay.text() + " " + route.gateway);
                    if (record_failure) return fail(*record_failure);
                    return ok_status();
                },
                [this] { lines.push_back("forget"); }};
    }
};

// The route code under test needs just the interface index from its adapter, which may also be an
// error; the packet methods are there to satisfy the interface.
class FakeAdapter final : public TunDevice {
public:
    explicit FakeAdapter(Result<std::uint32_t> index) : index_(std::move(index)) {}
    Result<std::string> interface_name() const override { return std::string("ostrel"); }
    Result<std::uint32_t> interface_index() const override { return index_; }
    WaitResult wait_readable() override { return {Wait::Failed, "not used"}; }
    void wake() override {}
    PacketIo read_packet(std::span<std::uint8_t>) override { return PacketIo::nothing(); }
    Status<> write_packet(std::span<const std::uint8_t>) override { return ok_status(); }

private:
    Result<std::uint32_t> index_;
};

// Leaves the time-out field unset, as for a program that ended by itself.
CommandOutput exited(int code, std::string out, std::string err) { return CommandOutput{code, std::move(out), std::move(err)}; }

const std::string GATEWAY = "powershell|-NoProfile|-NonInteractive|-Command|" + QUERY;
const std::string GATEWAY_V6 = "powershell|-NoProfile|-NonInteractive|-Command|" + std::string(GATEWAY_QUERY_V6);
// A host route through the old gateway: the full mask matches the relay's address alone. Without
// it the tunnel's own packets to the relay would follow the half routes back into the tunnel.
const std::string PIN = "route|add|192.0.2.7|mask|255.255.255.255|192.168.1.1|metric|1";
const std::string UNPIN = "route|delete|192.0.2.7|mask|255.255.255.255|192.168.1.1";
const std::string RECORD = "record 192.0.2.7 192.168.1.1";
const std::string FORGET = "forget";
const std::string HALF_1 = "netsh|interface|ipv4|add|route|prefix=0.0.0.0/1|interface=12|metric=1|store=active";
const std::string HALF_2 = "netsh|interface|ipv4|add|route|prefix=128.0.0.0/1|interface=12|metric=1|store=active";
const std::string HALF_3 = "netsh|interface|ipv6|add|route|prefix=::/1|interface=12|metric=1|store=active";
const std::string HALF_4 = "netsh|interface|ipv6|add|route|prefix=8000::/1|interface=12|metric=1|store=active";
const std::string DEL_1 = "netsh|interface|ipv4|delete|route|prefix=0.0.0.0/1|interface=12|store=active";
const std::string DEL_2 = "netsh|interface|ipv4|delete|route|prefix=128.0.0.0/1|interface=12|store=active";
const std::string DEL_3 = "netsh|interface|ipv6|delete|route|prefix=::/1|interface=12|store=active";
const std::string DEL_4 = "netsh|interface|ipv6|delete|route|prefix=8000::/1|interface=12|store=active";
const std::string DNS_V4_DOWN = "netsh|interface|ipv4|set|dnsservers|name=12|dhcp";
const std::string DNS_V6_DOWN = "netsh|interface|ipv6|set|dnsservers|name=12|dhcp";

TEST(RunCommand, OutputAndFailureTexts) {
    struct Case {
        Result<CommandOutput> outcome;
        std::string result;
    };
    // On success stdout is returned untrimmed. On failure the last line of stderr that is not
    // blank is taken and trimmed, so "first" is passed over; with stderr blank, stdout is ignored
    // and the command line plus "failed" is the text. A time-out goes before whatever stderr
    // holds, and a program that could not be run gets its name in front.
    const Case cases[] = {
        {exited(0, "  out\r\n", "ignored"), "  out\r\n"},
        {exited(1, "", "first\r\n  The object already exists.  \r\n \r\n\n"), "The object already exists."},
        {exited(1, "only stdout", " \r\n\t\n"), "netsh interface ipv4 add route prefix=0.0.0.0/1 interface=12 metric=1 store=active failed"},
        {CommandOutput{std::nullopt, "", ""}, "netsh interface ipv4 add route prefix=0.0.0.0/1 interface=12 metric=1 store=active failed"},
        {CommandOutput{std::nullopt, "", "late\r\n", std::chrono::seconds(10)}, "netsh did not finish in 10 s"},
        {fail(std::string("No such file or directory (os error 2)")), "netsh : No such file or directory (os error 2)"},
    };
    for (const auto& c : cases) {
        // The arguments are ignored here; the command line in the expected texts comes from what
        // run_command itself was given.
        const CommandRunner runner = [&](const std::string&, const Args&) { return c.outcome; };
        const auto r = run_command(runner, "netsh",
                                   {"interface", "ipv4", "add", "route", "prefix=0.0.0.0/1", "interface=12", "metric=1",
                                    "store=active"});
        // Output and error share one expected string, so the comparison does not tell which of the
        // two it was.
        EXPECT_EQ(r ? *r : r.error(), c.result);
    }
}

TEST(EmbeddedRoutes, UpRoutesBothFamiliesAndDownUndoesIt) {
    RecordingRunner rec;
    // The spaces and line end around the address must be trimmed, or they would end up in the
    // relay route's command.
    rec.answers.emplace(GATEWAY, exited(0, " 192.168.1.1\r\n", ""));
    FakeAdapter adapter(12u);
    const auto routes = embedded_routes_up(
        adapter, *IpAddress::parse("192.0.2.7"),
        {"10.64.0.1", "fda8:75e8:355::1", " 10.0.0.9", "10.64.0.2", "10.64.0.3", "fda8::2"}, rec.runner(), rec.pin_record());
    ASSERT_TRUE(routes.ok()) << routes.error();
    EXPECT_EQ(routes->if_index, 12u);
    EXPECT_EQ(routes->relay.text(), "192.0.2.7");
    EXPECT_THAT(rec.lines,
                ElementsAre(GATEWAY, RECORD, PIN, HALF_1, HALF_2, HALF_3, HALF_4,
                            "netsh|interface|ipv4|set|dnsservers|name=12|static|10.64.0.1|primary|validate=no",
                            "netsh|interface|ipv4|add|dnsservers|name=12|10.64.0.2|index=2|validate=no",
                            "netsh|interface|ipv4|add|dnsservers|name=12|10.64.0.3|index=3|validate=no",
                            "netsh|interface|ipv6|set|dnsservers|name=12|static|fda8:75e8:355::1|primary|validate=no",
                            "netsh|interface|ipv6|add|dnsservers|name=12|fda8::2|index=2|validate=no"));

    rec.lines.clear();
    embedded_routes_down(*routes, rec.runner());
    // No "forget" appears, because embedded_routes_down is given the runner and not the record.
    EXPECT_THAT(rec.lines, ElementsAre(UNPIN, DEL_1, DEL_2, DEL_3, DEL_4, DNS_V4_DOWN, DNS_V6_DOWN));
}

TEST(EmbeddedRoutes, WithoutTheRelayRouteTheStartFailsAndSetsNothing) {
    struct Case {
        Result<CommandOutput> query;
        // Empty when the start must end at the query, before the relay route is tried.
        std::optional<Result<CommandOutput>> pin;
        std::string error;
    };
    const std::string no_gateway = "no route to the relay 192.0.2.7: the default gateway was not found";
    // The unspecified address, blank output, a failed exit and a query that never ran all count as
    // no gateway. The third case prints a usable address but exits with 1, so the exit code must
    // be checked before the output.
    const Case cases[] = {
        {exited(0, "0.0.0.0\r\n", ""), std::nullopt, no_gateway},
        {exited(0, " \r\n", ""), std::nullopt, no_gateway},
        {exited(1, "192.168.1.1", ""), std::nullopt, no_gateway},
        {fail(std::string("powershell did not finish in 20 s")), std::nullopt, no_gateway},
        {exited(0, "192.168.1.1", ""), exited(1, "", "The route addition failed: Access is denied.\r\n"),
         "pinning the route to the relay 192.0.2.7: The route addition failed: Access is denied."},
    };
    for (const auto& c : cases) {
        RecordingRunner rec;
        rec.answers.emplace(GATEWAY, c.query);
        if (c.pin) rec.answers.emplace(PIN, *c.pin);
        FakeAdapter adapter(12u);
        const auto routes = embedded_routes_up(adapter, *IpAddress::parse("192.0.2.7"), {"10.64.0.1"}, rec.runner(), rec.pin_record());
        ASSERT_FALSE(routes.ok());
        EXPECT_EQ(routes.error(), c.error);
        // Nothing but the query and the attempt: no route into the adapter, nothing to undo, and
        // the record of the route that was not added taken back.
        const std::vector<std::string> tried = c.pin ? std::vector{GATEWAY, RECORD, PIN, FORGET} : std::vector{GATEWAY};
        EXPECT_EQ(rec.lines, tried);
    }
}

TEST(EmbeddedRoutes, RelayRouteThatWasThereBeforeStays) {
    RecordingRunner rec;
    rec.answers.emplace(GATEWAY, exited(0, "192.168.1.1", ""));
    // This one failure text counts as success, since the route needed is there. The route belongs
    // to someone else, though, so pinned stays empty and the record is taken back; otherwise going
    // down would delete it.
    rec.answers.emplace(PIN, exited(1, "", "The route addition failed: The object already exists.\r\n"));
    FakeAdapter adapter(12u);
    const auto routes = embedded_routes_up(adapter, *IpAddress::parse("192.0.2.7"), {}, rec.runner(), rec.pin_record());
    ASSERT_TRUE(routes.ok()) << routes.error();
    EXPECT_FALSE(routes->pinned.has_value());
    EXPECT_THAT(rec.lines, ElementsAre(GATEWAY, RECORD, PIN, FORGET, HALF_1, HALF_2, HALF_3, HALF_4));
    rec.lines.clear();
    embedded_routes_down(*routes, rec.runner());
    // The DNS reset runs even though no servers were given on the way up.
    EXPECT_THAT(rec.lines, ElementsAre(DEL_1, DEL_2, DEL_3, DEL_4, DNS_V4_DOWN, DNS_V6_DOWN));
}

TEST(EmbeddedRoutes, FailedHalfRouteUndoesWhatWasSet) {
    RecordingRunner rec;
    rec.answers.emplace(GATEWAY, exited(0, "192.168.1.1", ""));
    rec.answers.emplace(HALF_4, exited(1, "", "Element not found.\r\n\r\n"));
    FakeAdapter adapter(12u);
    const auto routes = embedded_routes_up(adapter, *IpAddress::parse("192.0.2.7"), {"10.64.0.1"}, rec.runner(), rec.pin_record());
    ASSERT_FALSE(routes.ok());
    EXPECT_EQ(routes.error(), "Element not found.");
    // The undo covers just what stood: DEL_4 is absent because HALF_4 failed, and no DNS line
    // appears because DNS comes after the half routes. The record is forgotten last, so a stop
    // midway still leaves the relay route written down.
    EXPECT_THAT(rec.lines, ElementsAre(GATEWAY, RECORD, PIN, HALF_1, HALF_2, HALF_3, HALF_4, DEL_1, DEL_2, DEL_3, UNPIN, FORGET));
}

// A route that could not be written down first is never added: the start fails before it.
TEST(EmbeddedRoutes, UnrecordableRelayRouteIsNotPinned) {
    RecordingRunner rec;
    rec.answers.emplace(GATEWAY, exited(0, "192.168.1.1", ""));
    rec.record_failure = "writing /programdata/OstrelVPN/added-routes: No space left on device (os error 28)";
    FakeAdapter adapter(12u);
    const auto routes = embedded_routes_up(adapter, *IpAddress::parse("192.0.2.7"), {}, rec.runner(), rec.pin_record());
    ASSERT_FALSE(routes.ok());
    // The record's own error is passed on unchanged, with nothing put in front.
    EXPECT_EQ(routes.error(), *rec.record_failure);
    EXPECT_THAT(rec.lines, ElementsAre(GATEWAY, RECORD));
}

TEST(EmbeddedRoutes, UnreadableIndexRunsNothing) {
    RecordingRunner rec;
    // The index is read before the first command, so a failure here leaves nothing to undo.
    FakeAdapter adapter(fail(std::string("No such device (os error 19)")));
    const auto routes = embedded_routes_up(adapter, *IpAddress::parse("192.0.2.7"), {"10.64.0.1"}, rec.runner(), rec.pin_record());
    ASSERT_FALSE(routes.ok());
    EXPECT_EQ(routes.error(), "index de l'interface : No such device (os error 19)");
    EXPECT_TRUE(rec.lines.empty());
}

TEST(EmbeddedRoutes, IpV6RelayIsPinnedThroughTheIpV6Gateway) {
    RecordingRunner rec;
    // The IPv6 answer holds the next hop and its interface index, because a link-local address
    // such as fe80::1 means nothing without its link. The relay route therefore uses interface 7,
    // while the half routes use the adapter's 12. Addresses are written in short form: fe80::0001
    // becomes fe80::1.
    rec.answers.emplace(GATEWAY_V6, exited(0, "fe80::0001 7\r\n", ""));
    FakeAdapter adapter(12u);
    const auto routes = embedded_routes_up(adapter, *IpAddress::parse("2001:0db8:0:0::0001"), {}, rec.runner(), rec.pin_record());
    ASSERT_TRUE(routes.ok()) << routes.error();
    const std::string pin =
        "netsh|interface|ipv6|add|route|prefix=2001:db8::1/128|interface=7|nexthop=fe80::1|metric=1|store=active";
    EXPECT_THAT(rec.lines, ElementsAre(GATEWAY_V6, "record 2001:db8::1 fe80::1", pin, HALF_1, HALF_2, HALF_3, HALF_4));
    rec.lines.clear();
    embedded_routes_down(*routes, rec.runner());
    // Deletion has to name the same prefix, interface and next hop as the add; just the metric is
    // left out.
    EXPECT_EQ(rec.lines.front(),
              "netsh|interface|ipv6|delete|route|prefix=2001:db8::1/128|interface=7|nexthop=fe80::1|store=active");

    // A next hop without its interface, or the unspecified one, is no gateway.
    for (const char* out : {"fe80::1\r\n", ":: 7\r\n", "fe80::1 x\r\n", "10.0.0.1 7\r\n"}) {
        RecordingRunner none;
        // The last answer is well formed but has an IPv4 next hop, which cannot serve an IPv6
        // relay.
        none.answers.emplace(GATEWAY_V6, exited(0, out, ""));
        EXPECT_FALSE(embedded_routes_up(adapter, *IpAddress::parse("2001:db8::1"), {}, none.runner(), none.pin_record())) << out;
        EXPECT_THAT(none.lines, ElementsAre(GATEWAY_V6)) << out;
    }
}

// The tunnel is up only while all four half routes lead into its adapter.
TEST(EmbeddedRoutes, HalfRoutesInPlaceOnlyWhenAllFourStand) {
    const auto prefix = [](const char* address, unsigned length) { return RoutePrefix{*IpAddress::parse(address), length}; };
    // The fifth prefix is an unrelated route, which must not disturb the check.
    const std::vector<RoutePrefix> all{prefix("0.0.0.0", 1), prefix("128.0.0.0", 1), prefix("::", 1),
                                       prefix("8000::", 1), prefix("10.64.0.0", 16)};
    EXPECT_TRUE(half_routes_in_place(all));
    // Stops at 4 so that the halves alone are taken out in turn; the unrelated route stays in the
    // list.
    for (std::size_t gone = 0; gone < 4; ++gone) {
        auto rest = all;
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(gone));
        EXPECT_FALSE(half_routes_in_place(rest)) << gone;
    }
    EXPECT_FALSE(half_routes_in_place({prefix("0.0.0.0", 0), prefix("128.0.0.0", 1), prefix("::", 1),
                                       prefix("8000::", 1)}))
        << "a default route is not a half route";
    EXPECT_FALSE(half_routes_in_place({}));
}

}  // namespace
}  // namespace ostrel
