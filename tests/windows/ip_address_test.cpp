/*
 * Compares the printed form of each parsed address with a table, where nullopt stands for refused
 * text, then looks up localhost through the system.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/ip_address.h"

namespace ostrel {
namespace {

// Zero groups shrink to "::", and an address with a port is refused, since the port belongs to
// SocketAddress.
TEST(IpAddress, ParsesAndPrintsBothFamilies) {
    const struct {
        const char* text;
        std::optional<std::string> printed;
    } cases[] = {
        {"185.65.134.66", "185.65.134.66"},
        {"2001:0db8:0000:0000:0000:0000:0000:0001", "2001:db8::1"},
        {"::ffff:10.0.0.1", "::ffff:10.0.0.1"},
        {"relay.example.net", std::nullopt},
        {"1.2.3.4:51820", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto ip = IpAddress::parse(c.text);
        EXPECT_EQ(ip ? std::optional<std::string>(ip->text()) : std::nullopt, c.printed) << c.text;
    }
    // The brackets keep the port's colon apart from those of the address.
    EXPECT_EQ((SocketAddress{*IpAddress::parse("2001:db8::1"), 51820}).text(), "[2001:db8::1]:51820");
}

TEST(ResolveHost, FindsTheLoopbackHost) {
    auto found = resolve_host("localhost", 51820);
    ASSERT_TRUE(found) << found.error();
    ASSERT_FALSE(found->empty());
    EXPECT_EQ(found->front().port, 51820);
}

}  // namespace
}  // namespace ostrel
